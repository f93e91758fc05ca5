#include "util/error.h"
#include "assets/install/mod_filenames.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testsupport/pe32_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::install::mod_filenames {
namespace {

namespace fs = std::filesystem;
using testsupport::bytes_of;
using testsupport::patch_records;
using testsupport::Pe32Image;
using testsupport::Pe32Section;
using testsupport::PatchRecord;
using testsupport::TempDir;

constexpr std::uint32_t kRules = 0x826260;
constexpr std::uint32_t kExpansion = 0x82668c;

std::vector<std::uint8_t> nul_terminated(std::string_view text) {
    auto out = bytes_of(text);
    out.push_back(0);
    return out;
}

// A DLL without its own hook table: it counts only through a hook list.
std::string dll_patching(const std::vector<PatchRecord>& records) {
    const auto bytes = testsupport::write_pe32(Pe32Image::with_sections(
        {Pe32Section{".text", std::vector<std::uint8_t>(16, 0x90)}, Pe32Section{".patch", patch_records(records)}}));
    return {bytes.begin(), bytes.end()};
}

constexpr std::string_view kHookList = "4F1234 = SomeHook, 6\n";

std::expected<ResourceConfig, InstallError> apply_to(const TempDir& mod, const ResourceDlls& dlls = ResourceDlls(),
                                                    bool cd_layout = false) {
    ResourceConfig config;
    ZARNIK_TRY(apply(mod.path(), dlls, config, cd_layout));
    return config;
}

TEST(ModFilenames, DeclaresHook) {
    const std::pair<std::string_view, bool> cases[] = {
        {"4F1234 = SomeHook, 6\n", true}, {"0x4F1234=Hook", true}, {"  4f1234\t= x", true},
        {"4F1234 = ;Hook", false},        {"4F1234 =", false},      {"XYZ = Hook", false},
        {"no equals here", false},         {"0x = Hook", false},     {"= Hook", false},
        {"4F1234 = ,x", false},            {std::string_view("\0" "4F=x", 5), false},
        {std::string_view("4F=x\0junk", 9), true},
    };
    for (const auto& [chunk, want] : cases) EXPECT_EQ(declares_hook(chunk), want) << chunk;
}

TEST(ModFilenames, HookListsDecideWhetherADllCounts) {
    const TempDir mod;
    mod.write("names.dll", dll_patching({{kRules, nul_terminated("RULESVK.INI")}}));
    EXPECT_EQ(apply_to(mod)->ini_roots, util::platform::IniRootConfig{});  // no hook list: nothing

    mod.write("Names.DLL.inj", std::string(kHookList));
    auto config = apply_to(mod);
    ASSERT_TRUE(config.has_value()) << config.error().display();
    EXPECT_EQ(config->ini_roots.profile, util::platform::IniProfile::Custom);
    EXPECT_EQ(config->ini_roots.rules, "rulesvk.ini");
    EXPECT_EQ(config->ini_roots.art, "artmd.ini");
    EXPECT_EQ(config->ini_roots.ai, "aimd.ini");

    // Every hook list of the name must announce a hook; a long line counts by
    // its 255-byte chunks.
    mod.write("names.dll.INJ", "4F1234 = ;Hook\n");
    EXPECT_EQ(apply_to(mod)->ini_roots, util::platform::IniRootConfig{});
    mod.write("names.dll.INJ", std::string(255, ' ') + std::string("4F=Hook") + std::string(38, ' '));
    EXPECT_EQ(apply_to(mod)->ini_roots.rules, "rulesvk.ini");

    // A launch that injects nothing reads no DLL.
    EXPECT_EQ(apply_to(mod, ResourceDlls::not_injected())->ini_roots, util::platform::IniRootConfig{});
    // A hook list that is a link does not count.
    fs::remove(mod / "names.dll.INJ");
    fs::remove(mod / "Names.DLL.inj");
    const TempDir elsewhere;
    fs::create_symlink(elsewhere.write("x.inj", std::string(kHookList)), mod / "names.dll.inj");
    EXPECT_EQ(apply_to(mod)->ini_roots, util::platform::IniRootConfig{});
}

TEST(ModFilenames, AgreementConflictsAndChecks) {
    struct Case {
        std::vector<std::vector<PatchRecord>> dlls;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {{{{kRules, nul_terminated("RULESVK.INI")}}, {{kRules, nul_terminated("RULESVK.INI")}}}, ""},
        {{{{kRules, nul_terminated("RULESVK.INI")}}, {{kRules, nul_terminated("RULESXX.INI")}}},
         "The mod's DLLs give an incomplete or conflicting Rules filename. Set the filenames in mod.ini."},
        {{{{0x81c284, nul_terminated("CON.MIX")}}},
         "The mod's DLLs give an incomplete or conflicting MultiplayerMix filename. Set the filenames in mod.ini."},
    };
    for (const Case& c : cases) {
        const TempDir mod;
        for (std::size_t i = 0; i < c.dlls.size(); ++i) {
            mod.write(fmt::format("d{}.dll", i), dll_patching(c.dlls[i]));
            mod.write(fmt::format("d{}.dll.inj", i), std::string(kHookList));
        }
        const auto config = apply_to(mod);
        if (c.error.empty()) {
            ASSERT_TRUE(config.has_value()) << config.error().display();
            EXPECT_EQ(config->ini_roots.rules, "rulesvk.ini");
            EXPECT_EQ(config->archive_names, assets::archive::ArchiveNames::defaults());
        } else {
            ASSERT_FALSE(config.has_value());
            EXPECT_TRUE(config.error().display().starts_with(c.error)) << config.error().display();
        }
    }

    // Patches that restore the classic names change nothing.
    const TempDir stock;
    stock.write("d.dll", dll_patching({{kRules, nul_terminated("RULESMD.INI")}}));
    stock.write("d.dll.inj", std::string(kHookList));
    EXPECT_EQ(apply_to(stock)->ini_roots, util::platform::IniRootConfig{});

    // Archive prefixes land in the archive names; the CD layout takes the map
    // prefix from the wildcard name instead.
    const TempDir archives;
    archives.write("d.dll", dll_patching({{kExpansion, nul_terminated("EXPANDVK%02d.MIX")},
                                          {0x82679c, nul_terminated("MAPSVK*.MIX")}}));
    archives.write("d.dll.inj", std::string(kHookList));
    auto numbered = apply_to(archives);
    ASSERT_TRUE(numbered.has_value()) << numbered.error().display();
    EXPECT_EQ(numbered->archive_names.expansion_prefix, "expandvk");
    EXPECT_EQ(numbered->archive_names.map_prefix, "mapsmd");
    auto cd = apply_to(archives, ResourceDlls(), true);
    ASSERT_TRUE(cd.has_value()) << cd.error().display();
    EXPECT_EQ(cd->archive_names.map_prefix, "mapsvk");
    EXPECT_EQ(cd->ini_roots, util::platform::IniRootConfig{});
}

TEST(ModFilenames, ScanLimits) {
    const TempDir mod;
    mod.write("a.dll", dll_patching({{kRules, nul_terminated("RULESVK.INI")}}));
    mod.write("a.dll.inj", std::string(kHookList));
    // A 70 MiB DLL with a ".patch" section: only its headers are read.
    const auto big = mod.write("b.dll", dll_patching({}));
    fs::resize_file(big, 70u << 20);
    mod.write("b.dll.inj", std::string(kHookList));
    EXPECT_EQ(apply_to(mod).error().display(),
              "The mod exceeds the filename scan limits (64 MiB per DLL, 256 KiB per hook list, 256 MiB total). Set "
              "the filenames in mod.ini.");

    // The bounded read itself: probes, limits and the shared budget.
    ScanBudget budget = 100;
    const auto small = mod.write("small.bin", std::string(60, 'x'));
    EXPECT_EQ(read_bounded(small, 59, budget, nullptr), std::nullopt);
    EXPECT_EQ(budget, std::nullopt);
    budget = 100;
    EXPECT_EQ(read_bounded(small, 60, budget, nullptr)->size(), 60u);
    EXPECT_EQ(budget, 40u);
    EXPECT_EQ(read_bounded(small, 60, budget, nullptr), std::nullopt);  // 60 > 40 left
    EXPECT_EQ(budget, std::nullopt);
    budget = 100;
    const auto reject = [](std::span<const std::uint8_t>) {
        return install::resource_filename_patch::ProbeResult(install::resource_filename_patch::Probe::Reject);
    };
    EXPECT_EQ(read_bounded(small, 60, budget, reject), std::nullopt);
    EXPECT_EQ(budget, 100u);
    const auto too_much = [](std::span<const std::uint8_t>) {
        return install::resource_filename_patch::ProbeResult(install::resource_filename_patch::NeedMore{61});
    };
    EXPECT_EQ(read_bounded(small, 60, budget, too_much), std::nullopt);
    EXPECT_EQ(read_bounded(mod / "missing", 60, budget, nullptr), std::nullopt);
    EXPECT_EQ(budget, 100u);
}

}  // namespace
}  // namespace zarnik::assets::install::mod_filenames
