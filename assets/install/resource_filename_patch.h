#pragma once
// File names a mod renames by patching the host executable's strings from an
// injected DLL. The DLL is parsed here from its bytes (PE32 headers, section
// table, patch records); it is never loaded or run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarnik::assets::install::resource_filename_patch {

// Declaration order is the order of every map keyed by a slot. The six CD
// movie literals come last, in this order.
enum class ResourceSlot : std::uint8_t {
    Rules,
    Art,
    Ai,
    Sound,
    Eva,
    Theme,
    Battle,
    Mission,
    MapSelect,
    Modes,
    MapCatalog,
    TheaterSuffix,
    ExpansionPrefix,
    MapPrefix,
    MultiplayerMix,
    ThemeMix,
    MoviePrefix,
    CdMapWildcard,
    CdMovieRootWildcard,
    CdMovieSubdirWildcard,
    CdMovieRoot01,
    CdMovieSubdir01,
    CdMovieRoot03,
    CdMovieSubdir03,
};

// The slot's name in messages ("Rules", "MoviePrefix", ...).
std::string_view slot_name(ResourceSlot slot);
bool is_cd_slot(ResourceSlot slot);

struct KnownName {
    std::uint32_t address;  // in the host executable at its preferred base
    std::string_view classic_name;
    ResourceSlot slot;
    // The string with its NUL, rounded up to whole 4-byte words.
    std::uint32_t span() const { return static_cast<std::uint32_t>((classic_name.size() + 1 + 3) & ~std::size_t{3}); }
};

// The host's file-name strings, by address.
std::span<const KnownName> known_names();
// The classic name a slot starts from.
std::string_view classic_name(ResourceSlot slot);

// Slot -> agreed value; an absent value marks a conflict or an unusable patch.
using NameMap = std::map<ResourceSlot, std::optional<std::string>>;

// The setting value a patched string `candidate` of the classic name gives a slot.
std::optional<std::string> resource_name(ResourceSlot slot, std::string_view classic, std::string_view candidate);
// Adds one finding: equal values agree, anything else leaves the slot absent.
void merge_name(NameMap& names, ResourceSlot slot, const std::optional<std::string>& value);
// Derives the CD-layout names when asked, then drops the CD literals and every
// value that only restates the classic choice.
std::optional<std::string> finish_names(NameMap& names, bool cd_layout);

struct NeedMore {
    std::size_t bytes;
    bool operator==(const NeedMore&) const = default;
};
struct NotADll {
    bool operator==(const NotADll&) const = default;
};
struct PeHeaders {
    std::uint32_t size_of_headers = 0;
    std::uint32_t image_base = 0;
    std::span<const std::uint8_t> section_table;
    bool operator==(const PeHeaders& other) const {
        return size_of_headers == other.size_of_headers && image_base == other.image_base &&
               std::ranges::equal(section_table, other.section_table);
    }
};
using HeaderResult = std::variant<NeedMore, NotADll, PeHeaders>;

// The PE32 DLL headers of a file's first bytes, or how many bytes are needed.
HeaderResult pe_headers(std::span<const std::uint8_t> bytes);

enum class Probe : std::uint8_t { Accept, Reject };
using ProbeResult = std::variant<NeedMore, Probe>;
// Accepts a PE32 DLL whose section table has a ".patch" section.
ProbeResult patch_header(std::span<const std::uint8_t> first_bytes);

// The file-name findings of one mod DLL, or none when the DLL breaks any rule,
// is no hook DLL or targets another executable. `hook_lists_declare_hooks` is
// asked only when the DLL has no hook table of its own.
std::optional<NameMap> read(std::span<const std::uint8_t> dll, const std::function<bool()>& hook_lists_declare_hooks,
                            std::string_view host_executable);

inline constexpr std::size_t max_patch_section = 0x400000;
inline constexpr std::size_t max_table_section = 0x100000;
inline constexpr std::size_t max_patch_records = 65536;

}  // namespace zarnik::assets::install::resource_filename_patch
