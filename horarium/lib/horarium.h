/* Horarium: sunrise and sunset of a day at a place, S1 record lines and byte pairs.
 *
 * A plain C interface, loaded by name at run time. Every function returns a 32-bit signed result;
 * values go out only through pointers the caller owns, and nothing is allocated across the boundary.
 * The functions keep no state between calls.
 *
 * Result codes (every function):
 *   HORARIUM_OK (0)                      done.
 *   HORARIUM_NO_RISE_OR_SET (-1)         get_astro only: the sun does not rise or does not set that day;
 *                                        the times were still written, from the clamped hour angle.
 *   HORARIUM_BAD_ARGUMENT (-2)           a required pointer is null, or Make_S1 got a negative count.
 *                                        Nothing was written through the other pointers, except that
 *                                        Make_S1 leaves an empty line in a non-null line buffer.
 *   HORARIUM_ADDRESS_OUT_OF_RANGE (-3)   Make_S1 only: the address is below 0 or the record's bytes
 *                                        would not all lie in 0x0000..0xFFFF, which is all an S1
 *                                        record can address. Count and address are left as they were
 *                                        and the line buffer holds an empty line.
 * Make_S1 returns the length of the line it wrote (10 to 42 characters) on success.
 */
#ifndef HORARIUM_H
#define HORARIUM_H

#include <stdint.h>

#if defined(HORARIUM_BUILDING)
#define HORARIUM_API __attribute__((visibility("default")))
#else
#define HORARIUM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    HORARIUM_OK = 0,
    HORARIUM_NO_RISE_OR_SET = -1,
    HORARIUM_BAD_ARGUMENT = -2,
    HORARIUM_ADDRESS_OUT_OF_RANGE = -3
};

/* The longest line Make_S1 writes (16 data bytes), without the terminating zero. */
#define HORARIUM_S1_MAX_LINE 42
/* The least size of Make_S1's line buffer: the longest line and its terminating zero. */
#define HORARIUM_S1_LINE_BUFFER 43
/* The most data bytes of one S1 line. */
#define HORARIUM_S1_MAX_DATA 16

/* Sunrise and sunset of day-of-year `day` (1 = 1 January) at `latitude` (degrees, north positive)
 * and `longitude` (degrees, east positive), in minutes after midnight of the standard time of the
 * zone whose meridian is `reference` (degrees, east positive); no daylight saving. The minutes are
 * truncated toward zero (values beyond the 16-bit range are held at its ends, NaN gives 0).
 * Returns HORARIUM_OK, HORARIUM_NO_RISE_OR_SET or HORARIUM_BAD_ARGUMENT. */
HORARIUM_API int32_t get_astro(double day, double longitude, double latitude, double reference,
                               int16_t* rise, int16_t* set);

/* One S1 record line from the low 8 bits of up to 16 elements of `data`, loaded at `*address`.
 * Takes n = min(*count, 16) elements, writes "S1", the byte count n + 3, the four-digit address,
 * the n data bytes and the checksum, all in upper-case hexadecimal, as a zero-terminated line into
 * `line` (at least HORARIUM_S1_LINE_BUFFER characters), lowers *count by n and raises *address by n.
 * A count of 0 writes a record without data and changes neither. Returns the line's length, or
 * HORARIUM_BAD_ARGUMENT / HORARIUM_ADDRESS_OUT_OF_RANGE (see above). */
HORARIUM_API int32_t Make_S1(const int16_t* data, int16_t* count, int32_t* address, char* line);

/* Splits bits 0..15 of `value` into out[0] = high byte and out[1] = low byte and adds 2 to
 * *counter. Returns HORARIUM_OK or HORARIUM_BAD_ARGUMENT. */
HORARIUM_API int32_t Load_Int(int32_t value, int32_t* counter, int16_t* out);

/* Arcsine and arccosine in single precision, in radians; outside -1..1 the result is NaN.
 * Return HORARIUM_OK or HORARIUM_BAD_ARGUMENT. */
HORARIUM_API int32_t Arcsin(float x, float* result);
HORARIUM_API int32_t Arccos(float x, float* result);

/* The exports' types, for callers that bind them by name. */
typedef int32_t (*horarium_get_astro_fn)(double, double, double, double, int16_t*, int16_t*);
typedef int32_t (*horarium_make_s1_fn)(const int16_t*, int16_t*, int32_t*, char*);
typedef int32_t (*horarium_load_int_fn)(int32_t, int32_t*, int16_t*);
typedef int32_t (*horarium_arc_fn)(float, float*);

#ifdef __cplusplus
}
#endif

#endif
