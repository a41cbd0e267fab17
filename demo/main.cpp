// screendemo: asks KIROS whether it is resident and draws through its screen services.
#include "demo/kiros_calls.h"

int main() {
    return screendemo_main();
}
