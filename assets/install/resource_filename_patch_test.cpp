#include "assets/install/resource_filename_patch.h"

#include <gtest/gtest.h>

#include "testsupport/pe32_writer.h"

namespace zarnik::assets::install::resource_filename_patch {
namespace {

using testsupport::address_table;
using testsupport::bytes_of;
using testsupport::patch_records;
using testsupport::Pe32Image;
using testsupport::Pe32Section;
using testsupport::PatchRecord;
using testsupport::write_pe32;

constexpr std::uint32_t kRules = 0x826260;
constexpr std::uint32_t kThemeMix = 0x81c24c;

std::vector<std::uint8_t> nul_terminated(std::string_view text) {
    auto out = bytes_of(text);
    out.push_back(0);
    return out;
}

// A hook DLL: ".rdata" holds a hook name and a target name, ".dvhks00" points
// at the hook name, optional ".dvexe00" at the target name, then ".patch".
struct DllBuilder {
    Pe32Image image;
    std::vector<std::uint8_t> patch;
    bool hook_table = true;
    std::optional<std::string> target;
    std::optional<std::uint32_t> patch_virtual_size;

    std::vector<std::uint8_t> build() const {
        Pe32Image out = image;
        std::vector<std::uint8_t> rdata(512, 0);
        const std::string_view hook = "SomeHook";
        std::copy(hook.begin(), hook.end(), rdata.begin());
        if (target) std::copy(target->begin(), target->end(), rdata.begin() + 300);
        const std::size_t rdata_index = out.sections.size();
        out.sections.push_back(Pe32Section{".rdata", rdata});
        const std::uint32_t rdata_va = out.image_base + out.section_address(rdata_index);
        if (hook_table) out.sections.push_back(Pe32Section{".dvhks00", address_table({0, rdata_va}, 8)});
        if (target) out.sections.push_back(Pe32Section{".dvexe00", address_table({rdata_va + 300}, 4)});
        out.sections.push_back(Pe32Section{".patch", patch, std::nullopt, patch_virtual_size});
        return write_pe32(out);
    }
};

std::optional<NameMap> read_dll(const std::vector<std::uint8_t>& dll, bool hook_lists = false,
                                std::string_view host = "raruva.exe") {
    return read(dll, [&] { return hook_lists; }, host);
}

TEST(ResourceFilenamePatch, HeaderRules) {
    const auto good = write_pe32(Pe32Image::with_sections({Pe32Section{".patch", {1, 2, 3, 4}}}));
    ASSERT_TRUE(std::holds_alternative<PeHeaders>(pe_headers(good)));
    EXPECT_EQ(patch_header(good), ProbeResult(Probe::Accept));
    EXPECT_EQ(patch_header(write_pe32(Pe32Image::with_sections({Pe32Section{".patch2", {1}}}))),
              ProbeResult(Probe::Reject));
    // Short prefixes ask for exactly what the next step reads.
    EXPECT_EQ(pe_headers(std::span(good).first(1)), HeaderResult(NeedMore{64}));
    EXPECT_EQ(pe_headers(std::span(good).first(63)), HeaderResult(NeedMore{64}));
    EXPECT_EQ(pe_headers(std::span(good).first(64)), HeaderResult(NeedMore{0x80 + 24}));
    EXPECT_EQ(pe_headers(std::span(good).first(0x80 + 24)), HeaderResult(NeedMore{0x80 + 24 + 224 + 40}));
    EXPECT_EQ(pe_headers(bytes_of("ZM")), HeaderResult(NotADll{}));

    const auto broken = [](auto mutate) {
        Pe32Image image = Pe32Image::with_sections({Pe32Section{".patch", {1, 2, 3, 4}}});
        mutate(image);
        return write_pe32(image);
    };
    const std::vector<std::vector<std::uint8_t>> not_dlls = {
        broken([](Pe32Image& i) { i.machine = 0x8664; }),
        broken([](Pe32Image& i) { i.characteristics = 0x0102; }),
        broken([](Pe32Image& i) { i.magic = 0x20B; }),
        broken([](Pe32Image& i) { i.optional_header_size = 95; }),
        broken([](Pe32Image& i) { i.section_count = 0; }),
        broken([](Pe32Image& i) { i.sections.resize(97, Pe32Section{".x", {}}); }),
        broken([](Pe32Image& i) { i.size_of_headers = 0x80 + 24 + 224 + 39; }),
    };
    for (std::size_t i = 0; i < not_dlls.size(); ++i) {
        EXPECT_EQ(pe_headers(not_dlls[i]), HeaderResult(NotADll{})) << i;
        EXPECT_EQ(read_dll(not_dlls[i], true), std::nullopt) << i;
    }
}

TEST(ResourceFilenamePatch, PatchedNamesFromRecords) {
    struct Case {
        std::vector<PatchRecord> records;
        NameMap want;
    };
    const Case cases[] = {
        {{{kRules, nul_terminated("RULESVK.INI")}}, {{ResourceSlot::Rules, "rulesvk.ini"}}},
        {{{kRules + 5, bytes_of("VK")}}, {{ResourceSlot::Rules, "rulesvk.ini"}}},
        {{{kRules + 8, bytes_of("TX")}}, {{ResourceSlot::Rules, std::nullopt}}},
        // Running past THEMEMD.MIX's span into the next string.
        {{{kThemeMix + 4, nul_terminated("XXXXXXXXXXXX")}}, {{ResourceSlot::ThemeMix, std::nullopt}}},
        {{{kRules, nul_terminated("RULESVK.INI")}, {kRules, nul_terminated("RULESXX.INI")}},
         {{ResourceSlot::Rules, std::nullopt}}},
        {{{0x100, bytes_of("elsewhere")}, {kRules, {}}}, {}},
        // A NUL followed by other bytes is no name.
        {{{kRules, bytes_of(std::string_view("RULES\0X", 7))}}, {{ResourceSlot::Rules, std::nullopt}}},
        {{{0x81c210, nul_terminated("MOVVK%02d.MIX")}}, {{ResourceSlot::MoviePrefix, "movvk"}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        DllBuilder dll;
        dll.patch = patch_records(cases[i].records);
        EXPECT_EQ(read_dll(dll.build()), cases[i].want) << i;
    }
}

TEST(ResourceFilenamePatch, HookAndTargetChecks) {
    DllBuilder dll;
    dll.patch = patch_records({{kRules, nul_terminated("RULESVK.INI")}});
    const NameMap want{{ResourceSlot::Rules, "rulesvk.ini"}};
    EXPECT_EQ(read_dll(dll.build()), want);

    dll.hook_table = false;
    EXPECT_EQ(read_dll(dll.build(), false), std::nullopt);
    EXPECT_EQ(read_dll(dll.build(), true), want);

    // A hook table whose records all have name address 0.
    {
        DllBuilder zeros = dll;
        Pe32Image& image = zeros.image;
        image.sections.push_back(Pe32Section{".dvhks00", address_table({0, 0}, 8)});
        EXPECT_EQ(read_dll(zeros.build(), true), std::nullopt);
    }
    dll.hook_table = true;
    dll.target = "raruva";
    EXPECT_EQ(read_dll(dll.build(), false, "RARUVA.EXE"), want);
    EXPECT_EQ(read_dll(dll.build(), false, "game.bin"), std::nullopt);
    EXPECT_EQ(read_dll(dll.build(), false, "other.exe"), std::nullopt);
}

TEST(ResourceFilenamePatch, BrokenSectionTablesAndRecords) {
    const auto with = [](auto mutate) {
        DllBuilder dll;
        dll.patch = patch_records({{kRules, nul_terminated("RULESVK.INI")}});
        mutate(dll);
        return read_dll(dll.build(), true);
    };
    EXPECT_TRUE(with([](DllBuilder&) {}).has_value());
    // Two ".patch" sections.
    EXPECT_FALSE(with([](DllBuilder& d) { d.image.sections.push_back(Pe32Section{".patch", {0, 0, 0, 0}}); }));
    // A 5 MiB patch section.
    EXPECT_FALSE(with([](DllBuilder& d) { d.patch.resize(5u << 20, 0); }));
    // Virtual size above raw size.
    EXPECT_FALSE(with([](DllBuilder& d) { d.patch_virtual_size = static_cast<std::uint32_t>(d.patch.size() + 1); }));
    // Sections out of address order and overlapping.
    EXPECT_FALSE(with([](DllBuilder& d) {
        d.image.sections.push_back(Pe32Section{".a", {1}, 0x50000});
        d.image.sections.push_back(Pe32Section{".b", {1}, 0x40000});
    }));
    EXPECT_FALSE(with([](DllBuilder& d) {
        d.image.sections.push_back(Pe32Section{".a", std::vector<std::uint8_t>(0x2000, 1), 0x100000});
        d.image.sections.push_back(Pe32Section{".b", {1}, 0x101000});
    }));
    // Raw data beyond the end of the file, and overlapping raw data.
    EXPECT_FALSE(with([](DllBuilder& d) { d.image.sections.push_back(Pe32Section{".a", {1}, std::nullopt, std::nullopt, std::nullopt, 0x100000}); }));
    EXPECT_FALSE(with([](DllBuilder& d) { d.image.sections.push_back(Pe32Section{".a", {1}, std::nullopt, std::nullopt, 0x200}); }));
    // One to three bytes after the last record, and a size past the data.
    EXPECT_FALSE(with([](DllBuilder& d) { d.patch = patch_records({{kRules, nul_terminated("RULESVK.INI")}}, false); d.patch.push_back(1); }));
    EXPECT_FALSE(with([](DllBuilder& d) { d.patch = patch_records({{kRules, {}}}, false); d.patch[4] = 9; }));
    // The exact end of the data ends the list too.
    EXPECT_TRUE(with([](DllBuilder& d) { d.patch = patch_records({{kRules, nul_terminated("RULESVK.INI")}}, false); }));
}

TEST(ResourceFilenamePatch, RecordCountLimit) {
    std::vector<PatchRecord> records(max_patch_records, PatchRecord{0x100, {}});
    DllBuilder dll;
    dll.patch = patch_records(records);
    EXPECT_TRUE(read_dll(dll.build()).has_value());
    records.push_back(PatchRecord{0x100, {}});
    dll.patch = patch_records(records);
    EXPECT_FALSE(read_dll(dll.build()).has_value());
}

TEST(ResourceFilenamePatch, ResourceNameRules) {
    using S = ResourceSlot;
    struct Case {
        S slot;
        std::string_view classic, candidate;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {S::Rules, "RULESMD.INI", "RULESVK.INI", "RULESVK.INI"},
        {S::Rules, "RULESMD.INI", "RULESVK.TXT", std::nullopt},
        {S::Rules, "RULESMD.INI", "CON.INI", std::nullopt},
        {S::Rules, "RULESMD.INI", "RULES*VK.INI", std::nullopt},
        {S::Rules, "RULESMD.INI", "rul\x7f.ini", std::nullopt},
        {S::MapCatalog, "MISSIONSMD.PKT", "MISSVK.pkt", "MISSVK.pkt"},
        {S::TheaterSuffix, "%sMD.INI", "%sVK.INI", "VK"},
        {S::TheaterSuffix, "%sMD.INI", "%s.INI", std::nullopt},
        {S::ExpansionPrefix, "EXPANDMD%02d.MIX", "EXPANDVK%02d.MIX", "EXPANDVK"},
        {S::ExpansionPrefix, "EXPANDMD%02d.MIX", "EXPAND VK%02d.MIX", std::nullopt},
        {S::ThemeMix, "THEMEMD.MIX", "THEMEVK.MIX", "THEMEVK.MIX"},
        {S::ThemeMix, "THEMEMD.MIX", "AUX.MIX", std::nullopt},
        {S::CdMovieSubdir01, "MIXFILES\\MOVMD01.MIX", "mixfiles\\MOVVK01.MIX", "MOVVK"},
        {S::CdMovieSubdir01, "MIXFILES\\MOVMD01.MIX", "MOVVK01.MIX", std::nullopt},
        {S::CdMovieRoot01, "MOVMD01.MIX", "MOVVK01.MIX", "MOVVK"},
        {S::CdMovieRootWildcard, "MOVMD*.MIX", "MOVVK*.MIX", "MOVVK"},
        {S::CdMovieRootWildcard, "MOVMD*.MIX", "MOVVK01.MIX", std::nullopt},
        {S::CdMapWildcard, "MAPSMD*.MIX", "MAPSVK*.MIX", "MAPSVK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resource_name(c.slot, c.classic, c.candidate), c.want) << c.candidate;
    }
}

TEST(ResourceFilenamePatch, MergingAndFinishing) {
    using S = ResourceSlot;
    NameMap names;
    merge_name(names, S::Rules, "rulesvk.ini");
    merge_name(names, S::Rules, "rulesvk.ini");
    merge_name(names, S::Art, "artvk.ini");
    merge_name(names, S::Art, std::nullopt);
    merge_name(names, S::Art, "artvk.ini");
    merge_name(names, S::Ai, "aimd.ini");
    EXPECT_EQ(finish_names(names, false), std::nullopt);
    EXPECT_EQ(names, (NameMap{{S::Rules, "rulesvk.ini"}, {S::Art, std::nullopt}}));

    NameMap stock{{S::Rules, "rulesmd.ini"}, {S::MoviePrefix, "movmd"}, {S::TheaterSuffix, "md"},
                  {S::CdMovieRoot01, "movvk"}};
    EXPECT_EQ(finish_names(stock, false), std::nullopt);
    EXPECT_TRUE(stock.empty());

    NameMap cd{{S::CdMovieRoot01, "movvk"}, {S::MapPrefix, "mapsvk"}};
    EXPECT_EQ(finish_names(cd, true).value_or(""),
              "The mod's CD movie filenames do not form one archive family. Set [Archives] MoviePrefix in mod.ini "
              "to the family to mount.");

    NameMap whole_family{{S::MapPrefix, "ignored"}, {S::CdMapWildcard, "mapsvk"}};
    for (S slot : {S::CdMovieRootWildcard, S::CdMovieSubdirWildcard, S::CdMovieRoot01, S::CdMovieSubdir01,
                   S::CdMovieRoot03, S::CdMovieSubdir03}) {
        whole_family.emplace(slot, "movvk");
    }
    EXPECT_EQ(finish_names(whole_family, true), std::nullopt);
    EXPECT_EQ(whole_family, (NameMap{{S::MapPrefix, "mapsvk"}, {S::MoviePrefix, "movvk"}}));
}

}  // namespace
}  // namespace zarnik::assets::install::resource_filename_patch
