// SPDX-License-Identifier: MIT
// The program's name, version, copyright and licence, as --version and the
// About box show them.
#pragma once

namespace korv {

inline constexpr const char* kCopyrightLine = "Copyright (C) 2026 The Korvane32 developers";

// The release, as the package and About give it: "4.0.3", "2026-12-23".
inline constexpr const char* kReleaseVersion = KORV_VERSION;
inline constexpr const char* kReleaseDate = KORV_RELEASE_DATE;

// What "korv32 --version" prints: name and version, the copyright line, the
// licence line and the warranty disclaimer, each ending with a line end.
const char* VersionText();

// The whole licence as the LICENSE file holds it.
const char* LicenceText();

}  // namespace korv
