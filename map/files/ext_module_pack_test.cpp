#include "map/files/ext_module_pack.h"

#include <gtest/gtest.h>

#include "testsupport/map_writer.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

rules::ini::IniFile with_pack(std::string_view wasm, const std::vector<std::uint8_t>& module, std::string_view pack = "ZarnWasmRulesPack") {
    std::string text = std::string(wasm);
    text += testsupport::packed_section(pack, testsupport::lzo_literal_blocks(module, 100));
    return rules::ini::IniFile::from_str(text, kClassic);
}

TEST(ExtModulePackTest, UnpacksAndChecksModules) {
    std::vector<std::uint8_t> module(250);
    for (std::size_t i = 0; i < module.size(); ++i) module[i] = static_cast<std::uint8_t>(i * 7);
    auto ok = ext_module_pack::rules_module(with_pack("[ZarnWasm]\nApi= 1.0 \nRulesSize=250\n", module));
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_TRUE(*ok);
    EXPECT_EQ(**ok, module);

    EXPECT_EQ(ext_module_pack::rules_module(with_pack("", module)).error(),
              "the map has [ZarnWasmRulesPack] but no [ZarnWasm]");
    EXPECT_EQ(ext_module_pack::rules_module(with_pack("[ZarnWasm]\nApi=1.0\nRulesSize=251\n", module)).error(),
              "[ZarnWasmRulesPack] holds 250 bytes, [ZarnWasm] RulesSize=251");
    EXPECT_EQ(ext_module_pack::rules_module(with_pack("[ZarnWasm]\nApi=1.0\nRulesSize=200\n", module)).error(),
              "[ZarnWasmRulesPack] does not decompress: OutputOverflow");
    for (const char* size : {"", "RulesSize=0\n", "RulesSize=-5\n", "RulesSize=8388609\n"}) {
        auto r = ext_module_pack::rules_module(with_pack(std::string("[ZarnWasm]\nApi=1.0\n") + size, module));
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with("[ZarnWasm] RulesSize=")) << r.error();
    }
    EXPECT_EQ(ext_module_pack::rules_module(with_pack("[ZarnWasm]\nApi=1.0\n", module)).error(),
              "[ZarnWasm] RulesSize=-1 is not 1..=8388608");

    // A map with only an interface pack.
    auto ui_only = with_pack("[ZarnWasm]\nApi=1.0\nUISize=250\n", module, "ZarnWasmUIPack");
    EXPECT_FALSE(*ext_module_pack::rules_module(ui_only));
    EXPECT_TRUE(*ext_module_pack::ui_module(ui_only));
}

TEST(ExtModulePackTest, ApiVersions) {
    for (const char* ok : {"1.0", "01.00", "+1.0", "  1.0  "}) EXPECT_TRUE(ext_module_pack::check_api(ok)) << ok;
    for (const char* bad : {"1", "1.0.0", "-1.0", ""}) {
        EXPECT_EQ(ext_module_pack::check_api(bad).error(), std::string("[ZarnWasm] Api=") + bad + " is not major.minor");
    }
    EXPECT_EQ(ext_module_pack::check_api("1.1").error(), "needs module API 1.1; this game supports 1.0");
    EXPECT_EQ(ext_module_pack::check_api("2.0").error(), "needs module API 2.0; this game supports 1.0");
}

}  // namespace
}  // namespace zarnik::map::files
