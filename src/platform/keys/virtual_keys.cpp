/*
 * Keeps one flag per key for each thread, so that a thread sees only the key events it noted
 * itself; numbers outside 0 to 255 are ignored when noted and read as not down.
 */
#include "platform/keys/virtual_keys.hpp"

#include <bitset>

namespace zelk::platform {

namespace {

thread_local std::bitset<vk::kCount> keysDown;

bool isKey(int key) {
    return key >= 0 && key < vk::kCount;
}

}  // namespace

bool isKeyDown(int key) {
    return isKey(key) && keysDown[key];
}

void noteKeyDown(int key, bool down) {
    if (isKey(key)) keysDown[key] = down;
}

}  // namespace zelk::platform
