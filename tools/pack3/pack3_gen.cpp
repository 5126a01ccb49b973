// Writes the model pack: one record per named model id, in id order.
#include <iostream>
#include <memory>
#include <string>

#include "core/binary_data.h"
#include "model_kinds.h"
#include "models/model.h"
#include "models/model_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: eq_pack3_gen <output>" << std::endl;
        return 2;
    }
    BinaryData pack(3);
    // Ids with an empty file name get no record, so the pack holds only named ids, still in
    // ascending id order.
    for (int id = 0; id < kModelCount; ++id) {
        const std::string fileName(modelTable[static_cast<size_t>(id)].fileName);
        if (fileName.empty()) {
            continue;
        }
        const std::unique_ptr<Model> model(buildModel(fileName));
        pack.appendData(model->getBinary());
    }
    // Exit status is 2 for wrong usage, 1 when saving fails and 0 on success.
    return pack.save(argv[1], true) ? 0 : 1;
}
