#include "app/GameApp.h"

namespace app {

std::vector<std::unique_ptr<AppModule>> make_modules() {
    std::vector<std::unique_ptr<AppModule>> modules;
    return modules;
}

}  // namespace app
