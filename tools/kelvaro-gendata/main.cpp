// kelvaro-gendata DIR [DEVICES SOFTWARE ELEMENTS MOVEMENTS [ASSOCIATIONS INVOICES REPAIRS]]: a large
// made-up data folder for measuring (by default 100,000 devices and software, 20,000 elements,
// 1,000,000 movements, no associations, invoices or repairs).
#include "dbase/signals.h"
#include "gendata.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    if (argc != 2 && argc != 6 && argc != 9) {
        std::fprintf(stderr,
                     "usage: %s DIR [DEVICES SOFTWARE ELEMENTS MOVEMENTS [ASSOCIATIONS INVOICES REPAIRS]]\n",
                     argv[0]);
        return 2;
    }
    gendata::Sizes sizes;
    if (argc >= 6) {
        sizes.devices = std::atoi(argv[2]);
        sizes.software = std::atoi(argv[3]);
        sizes.elements = std::atoi(argv[4]);
        sizes.movements = std::atoi(argv[5]);
    }
    if (argc == 9) {
        sizes.associations = std::atoi(argv[6]);
        sizes.invoices = std::atoi(argv[7]);
        sizes.repairs = std::atoi(argv[8]);
    }
    try {
        gendata::generateDataFolder(argv[1], sizes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvaro-gendata: %s\n", e.what());
        return 1;
    }
    return 0;
}
