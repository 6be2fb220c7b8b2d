// A fake transport for the exchange tests: records every line the link writes and answers each with
// scripted chunks after scripted pauses.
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
    void Answer(std::vector<Chunk> chunks) { answers_.push_back(std::move(chunks)); }
    void Answer(const QByteArray& text, int delayMs = 0) { Answer(std::vector<Chunk>{{text, delayMs}}); }
    void Silent() { answers_.push_back({}); }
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
            lines << QString::fromLatin1(tx_.left(end));
            tx_.remove(0, end + 2);
            if (answers_.empty()) continue;
            std::vector<Chunk> chunks = std::move(answers_.front());
            answers_.pop_front();
            for (const Chunk& c : chunks) {
                const QByteArray text = c.text;
                QTimer::singleShot(c.delayMs, this, [this, text] { Push(text); });
            }
        }
        return size;
    }

private:
    QByteArray rx_, tx_;
    std::deque<std::vector<Chunk>> answers_;
};
