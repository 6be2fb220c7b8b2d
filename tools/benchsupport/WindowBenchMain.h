// The main of a benchmark that drives the program's windows: offscreen, with the string table
// loaded and every prompt answered with its default (reported on standard error, so a figure run
// never waits for a click). Header only.
#pragma once

#include "platform/resources.h"
#include "platform/ui.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <cstdio>

inline int RunWindowBenchmarks(int argc, char** argv, const QString& stringTable) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    resources::LoadStringTable(stringTable);
    ui::SetPromptHandler([](const ui::Prompt& p) {
        fprintf(stderr, "prompt: %s\n", qPrintable(p.text));
        return ui::Answer{};
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
