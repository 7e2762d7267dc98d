// A handle on a steering-data file for hosts that convert many amounts:
// the C++ side of selvaran_handle.h, for hosts linked with the library's
// objects (the C functions wrap it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "handle/selvaran_handle.h"
#include "handle/steering_source.h"
#include "rdmirva/types.h"

namespace handle {

// The input columns of a call; rate_from and rate_to may be null.
struct RowColumns {
  const selvaran_column* from = nullptr;
  const selvaran_column* to = nullptr;
  const selvaran_column* amount = nullptr;
  const selvaran_column* date = nullptr;
  const selvaran_column* rate_from = nullptr;
  const selvaran_column* rate_to = nullptr;
};

// The output arrays of a call; all but code may be null.
struct RowOutputs {
  char* amount_digits = nullptr;  // SELVARAN_DIGITS_SIZE bytes per row
  int8_t* amount_scale = nullptr;
  char* cut_digits = nullptr;  // SELVARAN_DIGITS_SIZE bytes per row
  int8_t* cut_scale = nullptr;
  char* phase = nullptr;
  int32_t* code = nullptr;
};

class Handle {
 public:
  // Opens path for project (null or empty: eight blanks) into out, as
  // selvaran_open. Returns its code; out is set only on 0.
  static int32 Open(const char* path, const char* project, std::unique_ptr<Handle>& out);

  // selvaran_check.
  int32 Check();

  // selvaran_convert_rows. Throws only std::bad_alloc.
  int32 ConvertRows(int32 engine, std::size_t rows, const RowColumns& in, const RowOutputs& out);

 private:
  Handle(std::string path, const ProjectName& project) : source_(std::move(path), project) {}

  SteeringSource source_;
};

}  // namespace handle
