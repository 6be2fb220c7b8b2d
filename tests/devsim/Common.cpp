/*
 * Expands the reply notation into wire text, describes the system the simulator starts with and
 * frames data as S1 lines. The tests' expected replies follow from the values in RichState, so a
 * change there has to be carried into those tables. The functions share no state.
 */
#include "Common.h"

#include <QJsonArray>

QByteArray Lines(const char* text)
{
    QByteArray out;
    // The last part gets its line end too, so "1 OK" becomes "1 OK\r\n".
    for (const QByteArray& l : QByteArray(text).split('|')) out += l + "\r\n";
    return out;
}

QJsonObject RichState()
{
    // Plain numbers here are decimal, though many replies show hexadecimal: 12 zones read back as
    // C.
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "kpx"},
                               {"afterHoursMask", 3}, {"sun", QJsonArray{6, 30, 18, 45}}}},
        {"units",
         QJsonArray{
             QJsonObject{{"address", 1}, {"family", 65}, {"zones", 4}, {"rev", 90}, {"talksTo", 3},
                         {"loadTypes", QJsonArray{1, 1, 2, 3}},
                         {"scenes", QJsonArray{QJsonObject{{"scene", 1}, {"fade", 5},
                                                           {"levels", QJsonArray{"FF", "80", "D0", "0"}}}}}},
             QJsonObject{{"address", 3}, {"status", "5"}, {"family", 61}, {"zones", 12}, {"pll", 11}},
             QJsonObject{{"address", 4}, {"status", "5"}, {"family", 61}, {"zones", 12}, {"pll", 12},
                         {"loadTypes", QJsonArray{1, 1, 1, 1}}}}},
        {"accessories",
         QJsonArray{QJsonObject{{"address", 3}, {"code", 0}, {"firstByte", 0}, {"rru", QJsonArray{5, 2}}},
                    QJsonObject{{"address", 5}, {"code", 0x61}, {"firstByte", 1}, {"rru", QJsonArray{1, 255, 2, 3}},
                                {"rrs", QJsonArray{4, 5}}},
                    QJsonObject{{"address", 18}, {"code", 0x71}, {"firstByte", 0}, {"rru", QJsonArray{1, 3}},
                                {"rrs", QJsonArray{0, 9}}}}},
        {"panels", QJsonArray{QJsonObject{{"address", 2}, {"rev", "V1.2"},
                                          {"dimmers", QJsonArray{QJsonObject{{"dimmer", 1}, {"loadType", 1}, {"zone", 9}}}}},
                              QJsonObject{{"address", 3}, {"status", 4}},
                              QJsonObject{{"address", 4}, {"status", 16}},
                              QJsonObject{{"address", 5}, {"status", 0x14}}}}};
}

QByteArray S1(quint16 addr, const QByteArray& data)
{
    QByteArray body;
    // The count covers two address bytes, the data and the checksum, so 16 data bytes give 19, or
    // 13 in hexadecimal.
    body.append(char(data.size() + 3));
    body.append(char(addr >> 8));
    body.append(char(addr & 0xFF));
    body.append(data);
    unsigned sum = 0;
    // The cast keeps bytes from 80 up positive where char is signed.
    for (char c : body) sum += quint8(c);
    // Complement of the sum's low byte: 8B gives 74.
    body.append(char(~sum & 0xFF));
    return "S1" + body.toHex().toUpper();
}
