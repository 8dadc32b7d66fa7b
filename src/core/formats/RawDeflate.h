/* Raw deflate streams (RFC 1951: no zlib or gzip header or trailer), the program's only way to
   compress and decompress. Plain C functions with unmangled names, usable from C and C++. */
#ifndef QUARVANE_RAW_DEFLATE_H
#define QUARVANE_RAW_DEFLATE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Compresses `sourceLength` bytes at `source` at level 9. Returns a new buffer holding the stream
   and stores its length in `*outputLength`; the caller hands the buffer to qv_free. Returns null
   on failure (no output length pointer, null source with a non-zero length, no memory). */
void* qv_deflate_raw(const void* source, size_t sourceLength, size_t* outputLength);

/* Decompresses a raw deflate stream into the caller's buffer of `capacity` bytes. Returns the
   number of bytes written, or (size_t)-1 when the stream is damaged or incomplete or its output
   does not fit. Bytes after the end of the stream are ignored. Allocates nothing. */
size_t qv_inflate_raw(const void* source, size_t sourceLength, void* destination, size_t capacity);

/* Frees a buffer returned by qv_deflate_raw; null is allowed. */
void qv_free(void* buffer);

#ifdef __cplusplus
}
#endif

#endif
