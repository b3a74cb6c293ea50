// tonk-fill-players: a players' file for a tonk-server under measurement (`--db FILE`).
// Usage: tonk-fill-players FILE COUNT
#include <cstdlib>
#include <iostream>

#include "bench/server/player_fill.h"
#include "server/store/database.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoll(argv[2]) < 0) {
        std::cerr << "Usage: tonk-fill-players FILE COUNT\n";
        return 2;
    }
    try {
        server::bench::fillPlayers(argv[1], std::atoll(argv[2]));
    } catch (const server::store::StoreError& e) {
        std::cerr << "tonk-fill-players: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
