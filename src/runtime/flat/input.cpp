/*
 * Flat entry points that hand keyboard, joystick, mouse, MIDI and file library calls to one
 * computer. Those that take a handle resolve it through withComputer and run a short lambda on the
 * Computer found, which forwards the values to the part concerned. No state is kept here.
 * ZelkRuntime::withdrawFileLibrary takes no handle and goes through the registered computers
 * instead.
 */
#include "runtime/machine_objects.hpp"
#include "zelk/runtime.hpp"

using namespace zelk;

void setKeyboardMask(uint64_t computer, int pressed, uint32_t keyCode) {
    withComputer(computer, [&](Computer& self) { self.setKeyboardMask(pressed != 0, keyCode); });
}

void sendASCIItoKeyboard(uint64_t computer, const char* text) {
    withComputer(computer, [&](Computer& self) { self.getKeyboard().typeText(text); });
}

void setJoystick(uint64_t computer, int port, int bits) {
    withComputer(computer, [&](Computer& self) {
        // The port comes unchecked from the caller, and a port for which getJoystick gives null is
        // ignored.
        if (JoystickPort* joystick = self.getJoystick(port)) joystick->setJoystick(bits);
    });
}

void releaseJoystick(uint64_t computer, int port, int bits) {
    withComputer(computer, [&](Computer& self) {
        if (JoystickPort* joystick = self.getJoystick(port)) joystick->releaseJoystick(bits);
    });
}

void setPotX(uint64_t computer, int value) {
    withComputer(computer, [&](Computer& self) { self.getSID().moveMouseX(value); });
}

void setPotY(uint64_t computer, int value) {
    withComputer(computer, [&](Computer& self) { self.getSID().moveMouseY(value); });
}

void setMouseSpeedFactor(uint64_t computer, float factor) {
    withComputer(computer, [&](Computer& self) { self.getSID().setMouseSpeed(factor); });
}

void midiSIDMessage(uint64_t computer, int channel, int status, int data1, int data2) {
    withComputer(computer, [&](Computer& self) { self.getMidiSID().onMessage(channel, status, data1, data2); });
}

void setMidiConfiguration(uint64_t computer, int controlChannel, int noteChannel1, int noteChannel2, int noteChannel3,
                          int programChannel1, int programChannel2, int programChannel3, int transpose1, int transpose2,
                          int transpose3) {
    withComputer(computer, [&](Computer& self) {
        self.getMidiSID().setMidiConfiguration(controlChannel, noteChannel1, noteChannel2, noteChannel3,
                                               programChannel1, programChannel2, programChannel3, transpose1,
                                               transpose2, transpose3);
    });
}

void setFileLibrary(uint64_t computer, ZelkFileLibrary* library) {
    withComputer(computer, [&](Computer& self) { self.setFileLibrary(library); });
}

// Compares by address, so a computer that has been given another library in the meantime keeps it.
void ZelkRuntime::withdrawFileLibrary(const IFileLibrary* library) {
    // Taken before the registry is read and held to the end, so that finding the computers,
    // testing them and clearing their pointers all happen under one guard.
    const SettledGuard guard;
    for (const auto& object : Registry::all<ComputerObject>()) {
        if (object->system().getFileLibrary() == library) object->system().setFileLibrary(nullptr);
    }
}
