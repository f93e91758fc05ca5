// Installation errors carry the kind a caller branches on, whatever file or
// step raised them.
#include "assets/install/install_error.h"

#include <gtest/gtest.h>

#include <functional>

#include "assets/install/client_ini.h"
#include "assets/install/client_paths.h"
#include "assets/install/mod_definition.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::install {
namespace {

template <typename T>
std::optional<InstallError::Kind> kind_of(const std::expected<T, InstallError>& result) {
    if (result) return std::nullopt;
    return result.error().kind();
}

TEST(InstallError, KindsFollowWhatFailed) {
    const testsupport::TempDir dir;
    const std::vector<std::uint8_t> huge(ClientIni::max_file_bytes + 1, 'a');
    using K = InstallError::Kind;
    const struct {
        const char* what;
        std::function<std::optional<K>()> run;
        K kind;
    } cases[] = {
        {"unreadable catalog", [&] { return kind_of(ClientIni::read(dir.path() / "missing.ini")); }, K::Io},
        {"catalog too large", [&] { return kind_of(ClientIni::parse(huge, "big.ini")); }, K::Limit},
        {"parent step", [] { return kind_of(client_install::path_parts("Maps/../../x.map")); }, K::OutsideFolder},
        {"drive name", [] { return kind_of(client_install::path_parts("C:/x.map")); }, K::OutsideFolder},
        {"broken section header", [] { return kind_of(ModDefinition::parse("[Files\n")); }, K::Syntax},
        {"line without =", [] { return kind_of(ModDefinition::parse("[Files]\nrules\n")); }, K::Syntax},
        {"bad extension value", [] { return kind_of(ModDefinition::parse("[Extensions]\nOzzar=maybe\n")); },
         K::InvalidValue},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.kind) << c.what;

    // A prefix keeps the kind.
    const InstallError prefixed = InstallError::syntax("bad").prefixed("mod.ini: ");
    EXPECT_EQ(prefixed.kind(), K::Syntax);
    EXPECT_EQ(prefixed.display(), "mod.ini: bad");
}

}  // namespace
}  // namespace zarnik::assets::install
