/* Horarium: the sun-time, S1 record and byte-pair functions the program loads by name. */
#define HORARIUM_BUILDING 1
#include "horarium.h"

#include <math.h>
#include <stddef.h>

/* The arithmetic below keeps the library's long-standing constants and evaluation order (pi as
 * 3.141592654, multiply before divide), so that the sun times written into devices stay the same
 * minute for minute. */
#define HORARIUM_PI 3.141592654

static double rad(double x)
{
    return x * HORARIUM_PI / 180.0;
}

/* Truncation toward zero into a 16-bit result. Values that cannot be a time of day (only absurd
 * inputs reach them) are held at the ends of the range instead of being converted undefined. */
static int16_t minutes16(double minutes)
{
    if (isnan(minutes))
        return 0;
    if (minutes >= 32767.0)
        return INT16_MAX;
    if (minutes <= -32768.0)
        return INT16_MIN;
    return (int16_t)minutes; /* conversion truncates toward zero */
}

int32_t get_astro(double day, double longitude, double latitude, double reference, int16_t* rise,
                  int16_t* set)
{
    if (rise == NULL || set == NULL)
        return HORARIUM_BAD_ARGUMENT;

    int32_t status = HORARIUM_OK;
    const double phi = rad(latitude);
    const double dayAngle = rad(360.0 * day / 365.25);
    const double sinDecl =
        0.3978 * sin((dayAngle - rad(80.2)) + rad(1.92 * sin(dayAngle - rad(2.8))));
    const double decl = asin(sinDecl);
    double c = tan(phi) * (tan(decl) * -1.0);

    /* Outside -0.999..0.999 the sun does not rise (above) or does not set (below); the times are
     * then those of the bound. The lower test is written so that NaN also takes the bound. */
    if (c > 0.999) {
        c = 0.999;
        status = HORARIUM_NO_RISE_OR_SET;
    }
    if (!(c >= -0.999)) {
        c = -0.999;
        status = HORARIUM_NO_RISE_OR_SET;
    }

    const double dayLength = (180.0 * acos(c) / HORARIUM_PI) / 7.5;
    const double equationOfTime =
        (-0.128 * sin(dayAngle - rad(2.8))) - 0.165 * sin(2.0 * dayAngle + rad(19.7));
    const double longitudeHours = (longitude - reference) / 15.0;

    *rise = minutes16(((12.0 - dayLength / 2.0) - longitudeHours - equationOfTime - 0.059) * 60.0);
    *set = minutes16(((dayLength / 2.0 + 12.0) - longitudeHours - equationOfTime + 0.091) * 60.0);
    return status;
}

static const char hexDigits[] = "0123456789ABCDEF";

static char* putByte(char* p, unsigned byte)
{
    *p++ = hexDigits[(byte >> 4) & 0xF];
    *p++ = hexDigits[byte & 0xF];
    return p;
}

int32_t Make_S1(const int16_t* data, int16_t* count, int32_t* address, char* line)
{
    if (line == NULL)
        return HORARIUM_BAD_ARGUMENT;
    line[0] = '\0';
    if (count == NULL || address == NULL || *count < 0)
        return HORARIUM_BAD_ARGUMENT;

    const int n = *count < HORARIUM_S1_MAX_DATA ? *count : HORARIUM_S1_MAX_DATA;
    if (n > 0 && data == NULL)
        return HORARIUM_BAD_ARGUMENT;
    /* An S1 record addresses 16 bits: every byte it carries must lie at 0x0000..0xFFFF. */
    const int32_t start = *address;
    if (start < 0 || start > 0xFFFF || (int64_t)start + n > 0x10000)
        return HORARIUM_ADDRESS_OUT_OF_RANGE;

    char text[HORARIUM_S1_LINE_BUFFER];
    char* p = text;
    *p++ = 'S';
    *p++ = '1';
    const unsigned recordCount = (unsigned)n + 3u; /* address (2), data (n), checksum (1) */
    const unsigned addressHigh = ((unsigned)start >> 8) & 0xFFu;
    const unsigned addressLow = (unsigned)start & 0xFFu;
    unsigned sum = recordCount + addressHigh + addressLow;
    p = putByte(p, recordCount);
    p = putByte(p, addressHigh);
    p = putByte(p, addressLow);
    for (int i = 0; i < n; ++i) {
        const unsigned byte = (unsigned)(uint16_t)data[i] & 0xFFu;
        sum += byte;
        p = putByte(p, byte);
    }
    p = putByte(p, ~sum & 0xFFu);
    *p = '\0';

    *count = (int16_t)(*count - n);
    *address = start + n;

    const int32_t length = (int32_t)(p - text);
    for (int32_t i = 0; i <= length; ++i)
        line[i] = text[i];
    return length;
}

int32_t Load_Int(int32_t value, int32_t* counter, int16_t* out)
{
    if (counter == NULL || out == NULL)
        return HORARIUM_BAD_ARGUMENT;
    const uint32_t bits = (uint32_t)value;
    out[0] = (int16_t)((bits >> 8) & 0xFFu);
    out[1] = (int16_t)(bits & 0xFFu);
    *counter = (int32_t)((uint32_t)*counter + 2u); /* wraps rather than overflows */
    return HORARIUM_OK;
}

int32_t Arcsin(float x, float* result)
{
    if (result == NULL)
        return HORARIUM_BAD_ARGUMENT;
    *result = (float)asin((double)x);
    return HORARIUM_OK;
}

int32_t Arccos(float x, float* result)
{
    if (result == NULL)
        return HORARIUM_BAD_ARGUMENT;
    *result = (float)acos((double)x);
    return HORARIUM_OK;
}
