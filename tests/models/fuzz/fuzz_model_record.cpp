// One model record type on arbitrary payloads, read as the model pack reads
// it (not a development object). EQ_RECORD_TYPE picks the class: 1 mesh,
// 2 skinned mesh, 3 animation, 4 bone, 5 skeleton, 6 model, 7 skeletal model.
//
// Input: the record's payload. A record that loads is written again; that
// record must load and write the same bytes again. (Objects are not compared
// with equals: a NaN read from the bytes never equals itself.)
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>

#include "core/binary_data.h"
#include "models/animation.h"
#include "models/bone.h"
#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"
#include "support/fuzz/fuzz_check.h"

namespace {

// The class of each record type, 1 to 7.
using Record = std::tuple_element_t<EQ_RECORD_TYPE - 1,
                                    std::tuple<Mesh, BoneMesh, Animation, Bone, Skeleton, Model,
                                               SkeletalModel>>;

std::unique_ptr<Record> makeRecord() {
    if constexpr (std::is_constructible_v<Record, bool>) {
        return std::make_unique<Record>(false);
    } else {
        return std::make_unique<Record>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BinaryData record(EQ_RECORD_TYPE, size, data);
    const auto first = makeRecord();
    if (!first->load(record)) {
        return 0;
    }
    const BinaryData written = first->getBinary();
    BinaryData again = written;
    const auto second = makeRecord();
    FUZZ_CHECK(second->load(again));
    FUZZ_CHECK(second->getBinary() == written);
    return 0;
}
