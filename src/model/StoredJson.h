#pragma once

// The one way into RapidJSON for the stored worry lists: every file that uses it includes
// this header first, so that all of them see the same configuration.
//
// The SIMD scanners are on. They read whole aligned 16-byte blocks, which can run past the end
// of a NUL-terminated text: parse with an explicit length, or in place in a buffer padded with
// 16 NULs (as WorryList::fromJSON does).

#if !defined(RAPIDJSON_SSE2) && !defined(RAPIDJSON_SSE42) && !defined(RAPIDJSON_NEON)
#if defined(__SSE4_2__)
#define RAPIDJSON_SSE42
#elif defined(__SSE2__)
#define RAPIDJSON_SSE2
#elif defined(__ARM_NEON)
#define RAPIDJSON_NEON
#endif
#endif

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace frettle {

// RapidJSON 1.1's SIMD string writer (the one for Writer<StringBuffer>) leaves U+001A-U+001F
// unescaped, so a list holding them would be refused by the reader after one save. The lists
// are written through this type, which that writer does not cover; its flag only lets NaN and
// infinity through, and no worry holds a real number.
using StoredWriter =
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                      rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

}  // namespace frettle
