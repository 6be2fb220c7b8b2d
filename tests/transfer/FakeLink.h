// A recording fake of the run's link: every command is logged (pauses as "pause"), replies come
// from a script of (command prefix, reply) answered in order, then from a default rule.
#pragma once

#include "transfer/RunLink.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace transfer_test {

class FakeLink : public transfer::RunLink {
public:
    QStringList log;
    QList<QPair<QString, QString>> script;  // first entry whose prefix matches answers, once
    std::function<QString(const QString&)> fallback = [](const QString& c) {
        return c.startsWith("pdp ") ? QStringLiteral("DPR 0 %1 0 \r\nOK\r\n").arg(c.section(' ', 1, 1)) : QStringLiteral("1 OK\r\n");
    };
    bool logPauses = true;
    bool dropped = false;
    bool lastState = true;
    QList<transfer::Timeout> timeouts;

    QString Send(const QString& command, const QString& marker, transfer::Timeout timeout) override {
        (void)marker;
        log << command;
        timeouts << timeout;
        if (dropped) return QString();
        QString reply;
        bool found = false;
        for (int i = 0; i < script.size(); ++i) {
            if (command.startsWith(script[i].first)) {
                reply = script[i].second;
                script.removeAt(i);
                found = true;
                break;
            }
        }
        if (!found) reply = fallback(command);
        lastState = !reply.trimmed().isEmpty();
        return reply;
    }
    bool LastState() const override { return lastState; }
    bool Dropped() const override { return dropped; }
    void Pause(int ms) override {
        if (logPauses) log << QStringLiteral("pause %1").arg(ms);
    }
    QStringList Commands() const {
        QStringList c;
        for (const QString& s : log)
            if (!s.startsWith("pause")) c << s;
        return c;
    }
};

}  // namespace transfer_test
