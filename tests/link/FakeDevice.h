// A fake transport for the exchange tests: records every line the link writes and answers each with
// scripted chunks after scripted pauses, or holds an answer until the test releases it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class FakeDevice : public QIODevice {
public:
    struct Chunk {
        QByteArray text;
        int delayMs = 0;  // after the line was written
    };
    // The answer to the next line written (lines without a scripted answer get none).
    void Answer(std::vector<Chunk> chunks) { answers_.push_back({std::move(chunks), false}); }
    void Answer(const QByteArray& text, int delayMs = 0) { Answer(std::vector<Chunk>{{text, delayMs}}); }
    void Silent() { answers_.push_back({{}, false}); }
    // The answer to the next line written, held until Release() (its delays count from then).
    void AnswerHeld(const QByteArray& text) { answers_.push_back({{{text, 0}}, true}); }
    void Release() {
        for (const Chunk& c : held_) Schedule(c);
        held_.clear();
    }
    // Called with every line written, as it is written (to act at a named exchange).
    std::function<void(const QString&)> onLine;
    // Data the device sends on its own.
    void Push(const QByteArray& text) {
        rx_ += text;
        emit readyRead();
    }

    QStringList lines;  // every line written, without its CR LF

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return rx_.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, rx_.size());
        memcpy(data, rx_.constData(), static_cast<size_t>(n));
        rx_.remove(0, n);
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override {
        tx_.append(data, size);
        qsizetype end;
        while ((end = tx_.indexOf("\r\n")) >= 0) {
            const QString line = QString::fromLatin1(tx_.left(end));
            lines << line;
            tx_.remove(0, end + 2);
            if (onLine) onLine(line);
            if (answers_.empty()) continue;
            const Scripted answer = std::move(answers_.front());
            answers_.pop_front();
            for (const Chunk& c : answer.chunks) {
                if (answer.held) held_.push_back(c);
                else Schedule(c);
            }
        }
        return size;
    }

private:
    void Schedule(const Chunk& c) {
        const QByteArray text = c.text;
        QTimer::singleShot(c.delayMs, this, [this, text] { Push(text); });
    }

    struct Scripted {
        std::vector<Chunk> chunks;
        bool held = false;
    };
    QByteArray rx_, tx_;
    std::deque<Scripted> answers_;
    std::vector<Chunk> held_;
};
