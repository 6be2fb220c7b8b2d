// The prompts of a benchmark that runs a transfer: every one is answered OK, and No to going
// online afterwards; the others are reported on standard error with the benchmark's name, so a
// figure run never waits for a click. Header only.
#pragma once

#include "platform/ui.h"

#include <QString>
#include <cstdio>

inline void AnswerTransferPrompts(const char* benchmarkName) {
    ui::SetPromptHandler([benchmarkName](const ui::Prompt& p) {
        ui::Answer a;
        const bool goOnline = p.text.contains(QLatin1String("Online Mode"));
        a.button = goOnline ? ui::vbNo : ui::vbOK;
        if (!goOnline) std::fprintf(stderr, "%s: prompt: %s\n", benchmarkName, qPrintable(p.text));
        return a;
    });
}
