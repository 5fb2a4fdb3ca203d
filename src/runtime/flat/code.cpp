/*
 * Offers the disassembler and the assembler by handle. A disassembler object shares ownership of
 * the system it lists and sends its rows to the caller's function, while assembleFile reads the
 * source text first and then passes it to the computer.
 */
#include "cpu/disassembler.hpp"
#include "runtime/bridge.hpp"
#include "runtime/files.hpp"
#include "runtime/machine_objects.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

struct DisassemblerObject final : Object {
    explicit DisassemblerObject(std::shared_ptr<SystemObject> listed)
        : owner(std::move(listed)), disassembler(&owner->system()) {}

    // Must stay ahead of disassembler, which is built from it and is destroyed before it.
    std::shared_ptr<SystemObject> owner;
    MOS6510Disassembler disassembler;
    bool listing = false;
};

}  // namespace

uint64_t createDisassembler(uint64_t system) {
    return with<SystemObject>(system, [&](SystemObject&) {
        return Registry::add(std::make_shared<DisassemblerObject>(Registry::find<SystemObject>(system)));
    });
}

void freeDisassembler(uint64_t disassembler) {
    with<DisassemblerObject>(disassembler, [&](DisassemblerObject&) {
        ZelkRuntime::Statics::forget(disassembler);
        Registry::remove(disassembler);
    });
}

void disassemble(uint64_t disassembler, uint64_t context, int start, int end, const char* fileName,
                 ZelkRowFunction function) {
    with<DisassemblerObject>(disassembler, [&](DisassemblerObject& object) {
        // The owner share keeps the system in memory after its handle is gone, so this check is
        // what ends listings for a system that is no longer registered.
        if (!Registry::find<SystemObject>(handleOf(&object.owner->system()))) return;
        // The row function can call back into this one, so a nested call on the same object is
        // turned away with an error.
        if (object.listing) return logErrorTo(object.owner->log(), "disassemble is refused inside its own listing");
        const ScopedValue listing(object.listing, true);
        object.disassembler.disassemble(context, fileName, start, end, function);
    });
}

int assembleFile(uint64_t computer, const char* path, uint32_t startAddress) {
    return shielded([&] {
        const auto text = readTextFile(textOf(path));
        // The && reduces the assembler's result to 1 or 0, and text that could not be read gives
        // 0.
        return text && withComputer(computer, [&](Computer& self) { return self.assemble(*text, startAddress); });
    });
}
