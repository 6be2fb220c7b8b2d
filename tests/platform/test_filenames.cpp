// File names as the system holds them: every byte string reads as text and turns back into the same
// bytes; UTF-8 reads as its text, and a byte that is no UTF-8 shows as U+FFFD.
#include "platform/filenames.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(FileNames, EveryNameKeepsItsBytes) {
    struct Case {
        QByteArray bytes;
        QString shown;  // as the user reads it
        bool foreign;   // holds bytes that are no UTF-8
    };
    const QString r(QChar::ReplacementCharacter);
    const Case cases[] = {
        {"/data/House.tav", "/data/House.tav", false},
        {"/data/\xc3\xa9t\xc3\xa9.tav", QString::fromUtf8("/data/\xc3\xa9t\xc3\xa9.tav"), false},
        {"/data/\xf0\x9f\x92\xa1.tav", QString::fromUtf8("/data/\xf0\x9f\x92\xa1.tav"), false},  // a 4-byte character
        {"/data/\xe9t\xe9.tav", "/data/" + r + "t" + r + ".tav", true},                         // Latin-1
        {"\xff\xfe", r + r, true},
        {"\xc0\xaf", r + r, true},            // an overlong "/"
        {"\xed\xa0\x80", r + r + r, true},    // an encoded surrogate
        {"\xf4\x90\x80\x80", r + r + r + r, true},  // past U+10FFFF
        {"\xe2\x82", r + r, true},            // cut short
        {"a\xe2\x82\xac\x80z", QString::fromUtf8("a\xe2\x82\xac") + r + "z", true},  // a character, then a stray byte
    };
    for (const Case& c : cases) {
        const QString name = filenames::FromNative(c.bytes);
        EXPECT_EQ(filenames::Native(name), c.bytes) << c.bytes.toPercentEncoding().toStdString();
        EXPECT_EQ(filenames::Shown(name), c.shown) << c.bytes.toPercentEncoding().toStdString();
        EXPECT_EQ(filenames::HoldsForeignBytes(name), c.foreign) << c.bytes.toPercentEncoding().toStdString();
        if (!c.foreign) { EXPECT_EQ(name, QFile::decodeName(c.bytes)); }
    }
}

}  // namespace
