#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace quarvane {

// The camera choice and its automatic switching. Part of World (a base of it).
struct WorldCameraState {
    std::optional<std::string> camera;        // chosen by script or by switching
    std::optional<std::string> shownPicture;  // the full-screen picture being shown
    std::optional<std::string> defaultCamera;  // used while no other is chosen; upper case
    bool autoCamera = true;  // automatic camera switching is on
    bool scriptAuto = true;  // the scripts' own switch of automatic camera activation
    std::set<std::string> disabled;  // cameras excluded from automatic activation
    std::string follow = "PLAYER";   // the figure the switching follows
    std::optional<std::string> candidate;
    bool selected = false;
    std::optional<std::string> forcedCamera;  // forced by script
    std::optional<std::string> loadedCam;     // whose room picture is loaded
    std::optional<std::string> loadedRoom;
    std::optional<std::string> switchingTo;
    // A switch asked for while another switch's events ran: (camera, reason), carried out once
    // that switch is complete; followingUp is set while it is carried out.
    std::optional<std::pair<std::string, std::string>> pendingCamera;
    bool followingUp = false;
};

}  // namespace quarvane
