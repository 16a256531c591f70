#pragma once

namespace kelvo::identity
{

// What hosts show and key saved projects on; must match the build's plug-in settings.
inline constexpr const char* pluginName = "Orvane Transient Shaper";
inline constexpr const char* vendor = "Vantrel Engineering";
inline constexpr const char* versionText = "1.0.12";

} // namespace kelvo::identity
