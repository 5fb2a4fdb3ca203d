/* Sieves the primes below 2000, and leaves at $0200 their count, the sum of their squares, and a line of text. */
#include <stdio.h>
#include <string.h>

#define LIMIT 2000

struct Results {
    unsigned long count;
    unsigned long squares;
    char text[40];
};

static char composite[LIMIT];

static unsigned fibonacci(unsigned char n) {
    return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2);
}

int main(void) {
    struct Results* results = (struct Results*)0x0200;
    unsigned n, multiple;

    memset(results, 0, sizeof *results);
    for (n = 2; n < LIMIT; ++n) {
        if (composite[n]) continue;
        ++results->count;
        results->squares += (unsigned long)n * n;
        for (multiple = 2 * n; multiple < LIMIT; multiple += n) composite[multiple] = 1;
    }
    sprintf(results->text, "%lu %ld %u", results->count, (long)results->squares / -7, fibonacci(12));
    return 0;
}
