// The part of MiniGame that the settings overlay uses: the game's small font DATA/SMALL.FNT.
#include "support/MiniGame.h"
#include "support/SettingsFonts.h"

namespace quarvane::testing {

void MiniGame::addSettingsFont() { extraFiles.emplace_back("DATA/SMALL.FNT", settingsFontFile(8, true)); }

}  // namespace quarvane::testing
