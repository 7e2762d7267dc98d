// Fixed-width names for the integer and character types of the records.
#pragma once

#include <cstdint>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using float32 = float;
using float64 = double;
using digit = unsigned char;

// The two-byte separator field that ends each text field of a file record.
using split = char[2];
