#include "scenes/Scenes.h"

namespace game {

// Filled in with the advertising layer.
void build_ads_objects(tp::Scene& /*scene*/) {}

}  // namespace game
