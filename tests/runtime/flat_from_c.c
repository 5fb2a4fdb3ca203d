// Boots a machine, debugs it, saves it and loads it, with nothing but C. It writes into the current directory.

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <zelk/flat.h>

#define CHECK(condition)                                            \
    do {                                                            \
        if (!(condition)) {                                         \
            fprintf(stderr, "line %d: %s\n", __LINE__, #condition); \
            exit(EXIT_FAILURE);                                     \
        }                                                           \
    } while (0)

#define AWAIT(condition)                          \
    for (int polls = 0; !(condition); ++polls) {  \
        const struct timespec nap = {0, 1000000}; \
        CHECK(polls < 120000);                    \
        nanosleep(&nap, NULL);                    \
    }

enum { kScreen = 0x0400, kIrqVector = 0x0314, kRoutine = 0xC000, kResult = 0xC100 };

static int stops;

static void onDebugger(uint64_t system, int state, int address, int line, int cycle, const char* reason,
                       const char* message) {
    (void)system, (void)address, (void)line, (void)cycle, (void)reason, (void)message;
    if (state == ZELK_DEBUGGER_BREAK) __atomic_add_fetch(&stops, 1, __ATOMIC_SEQ_CST);
}

static int stopsSoFar(void) {
    return __atomic_load_n(&stops, __ATOMIC_SEQ_CST);
}

static int peek(uint64_t computer, int address) {
    int value = -1;
    CHECK(readMemory(computer, address, &value) == ZELK_DONE);
    return value;
}

static int showsPrompt(uint64_t computer) {
    for (int row = 0; row < 25; ++row) {
        const int start = kScreen + 40 * row;
        if (peek(computer, start) == (int)ascciToRomChar('R') && peek(computer, start + 5) == '.') return 1;
    }
    return 0;
}

static void step(uint64_t computer) {
    const int before = stopsSoFar();
    setRunControl(computer, ZELK_STEP);
    AWAIT(stopsSoFar() > before);
}

/// Has the next interrupt run LDA #$2A, STA kResult and stay there, and stops before the first of them.
static void breakInRoutine(uint64_t computer) {
    static const int kCode[] = {0xA9, 0x2A, 0x8D, 0x00, 0xC1, 0x4C, 0x05, 0xC0};
    setRunControl(computer, ZELK_PAUSE);
    AWAIT(stopsSoFar() == 1);
    for (int i = 0; i < 8; ++i) CHECK(writeMemory(computer, kRoutine + i, kCode[i]));
    writeMemory(computer, kResult, 0);
    writeMemory(computer, kIrqVector, kRoutine & 0xFF);
    writeMemory(computer, kIrqVector + 1, kRoutine >> 8);
    setBreakpoint(computer, kRoutine, 1);
    setRunControl(computer, ZELK_RUN);
    AWAIT(stopsSoFar() == 2);
}

int main(void) {
    const uint64_t clock = createSystemClock();
    const uint64_t computer = createComputer(ROMS "kernal", ROMS "basic", ROMS "chargen");
    addSystemClock(clock, computer);
    setDebuggerCallback(computer, onDebugger);
    startComputer(computer);
    setSpeed(clock, 50);
    startSystemClock(clock);
    AWAIT(showsPrompt(computer));

    int a = 0;
    int pc = 0;
    breakInRoutine(computer);
    getRegisters(computer, NULL, NULL, NULL, NULL, &pc, NULL);
    CHECK(isSingleStep(computer) && pc == kRoutine);
    step(computer);
    getRegisters(computer, &a, NULL, NULL, NULL, &pc, NULL);
    CHECK(a == 0x2A && pc == kRoutine + 2 && peek(computer, kResult) == 0);
    step(computer);
    CHECK(peek(computer, kResult) == 0x2A);

    const uint64_t saved = readConfiguration("flat_from_c.state");
    saveState(saved, computer, clock, NULL, 0);
    CHECK(writeConfiguration(saved));
    freeConfiguration(saved);

    resetComputer(clock, computer, 1);
    CHECK(peek(computer, kResult) == 0 && !showsPrompt(computer));
    const uint64_t loaded = readConfiguration("flat_from_c.state");
    CHECK(loadState(loaded, computer, clock, NULL, 0) == ZELK_LOAD_DONE);
    CHECK(peek(computer, kResult) == 0x2A && showsPrompt(computer));
    freeConfiguration(loaded);
    CHECK(remove("flat_from_c.state") == 0);

    stopSystemClock(clock);
    stopComputer(computer);
    remSystemClock(clock, computer);
    deleteComputer(computer);
    deleteSystemClock(clock);
    return EXIT_SUCCESS;
}
