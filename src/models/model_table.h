#pragma once

#include <array>
#include <cstddef>
#include <string_view>

class Model;

// Number of model ids: 0 to 413.
inline constexpr int kModelCount = 414;

// One model id: the file the model was made from (empty for an unused id) and
// the shared model once the model pack has been read (owned by the table).
struct ModelTableEntry {
    std::string_view fileName;
    Model* model = nullptr;
};

// The fixed table of every 3D model the client shows, indexed by model id.
// Constant-initialised, so it is usable from any static constructor. The
// loader thread fills the model pointers once; afterwards only the main
// thread touches them.
extern std::array<ModelTableEntry, kModelCount> modelTable;

// True for an id in 0..413 whose entry has a file name.
[[nodiscard]] bool isNamedModelId(int id);
