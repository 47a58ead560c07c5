/*
 * Builds the module list in install order; the factories are declared here by hand because each
 * module class stays local to its own source file.
 */
#include "app/GameApp.h"

namespace app {

std::unique_ptr<AppModule> make_analytics_module();
std::unique_ptr<AppModule> make_ads_module();
std::unique_ptr<AppModule> make_net_module();
std::unique_ptr<AppModule> make_promo_module();

std::vector<std::unique_ptr<AppModule>> make_modules() {
    std::vector<std::unique_ptr<AppModule>> modules;
    modules.push_back(make_analytics_module());
    modules.push_back(make_ads_module());
    modules.push_back(make_net_module());
    modules.push_back(make_promo_module());
    return modules;
}

}  // namespace app
