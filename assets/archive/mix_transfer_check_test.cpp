#include <openssl/sha.h>

#include <gtest/gtest.h>

#include "assets/archive/mix_archive.h"
#include "testsupport/mix_writer.h"

namespace zarnik::assets::archive {
namespace {

using testsupport::Bytes;
using testsupport::MixForm;

Bytes filled(std::size_t n, std::uint8_t v) { return Bytes(n, v); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes openssl_sha1(const Bytes& body) {
    Bytes digest(SHA_DIGEST_LENGTH);
    SHA1(body.data(), body.size(), digest.data());
    return digest;
}

TEST(ValidateCompleteLayout, AcceptsExactLayoutsAndRefusesEverythingElse) {
    const std::string body_tail = "Unreferenced transfer MIX body tail";
    const std::string overlap = "Overlapping or unreferenced transfer MIX data";
    const Bytes two_files_spaced = cat({filled(10, 'a'), filled(6, ' '), filled(6, 'b')});
    const Bytes two_files_control = cat({filled(10, 'a'), filled(6, 0x01), filled(6, 'b')});
    const Bytes tail_short = cat({filled(19, 'a'), filled(5, ' ')});
    const Bytes aligned_tail = cat({filled(10, 'a'), Bytes{0, '\t', '\n', '\r', 0x80, 0xFF}});

    struct Case {
        const char* what;
        testsupport::MixLayout layout;
        std::string reason;  // empty: passes
    };
    auto layout = [](std::vector<MixEntry> index, Bytes body, std::uint16_t flags = 0, Bytes trailer = {},
                     std::optional<std::uint32_t> declared = std::nullopt) {
        auto l = testsupport::mix_layout(std::move(index), std::move(body));
        l.flags_high = flags;
        l.trailer = std::move(trailer);
        l.declared_body_size = declared;
        return l;
    };
    std::vector<Case> cases = {
        {"empty", layout({}, {}), ""},
        {"one stray body byte", layout({}, {'x'}), body_tail},
        {"padding up to 16", layout({{1, 0, 10}, {2, 16, 6}}, two_files_spaced), ""},
        {"control bytes in the gap", layout({{1, 0, 10}, {2, 16, 6}}, two_files_control), overlap},
        {"gap beyond the next boundary", layout({{1, 0, 10}, {2, 32, 6}}, cat({two_files_spaced, filled(16, ' ')})),
         overlap},
        {"same offset twice", layout({{1, 0, 4}, {2, 0, 4}}, filled(4, 'a')), overlap},
        {"empty entry", layout({{1, 0, 4}, {2, 4, 0}}, filled(4, 'a')), overlap},
        {"tail past the boundary", layout({{1, 0, 19}}, tail_short), body_tail},
        {"aligned padding tail", layout({{1, 0, 10}}, aligned_tail), ""},
        {"tail after an aligned end", layout({{1, 0, 16}}, filled(20, ' ')), body_tail},
        {"flags above 3", layout({{1, 0, 4}}, filled(4, 'a'), 4, {}, 1000), "Unsupported transfer MIX flags"},
        {"declared body past the data", layout({{1, 0, 4}}, filled(4, 'a'), 0, {}, 5),
         "Invalid transfer MIX body length"},
        {"trailer without checksum", layout({{1, 0, 4}}, filled(4, 'a'), 0, filled(1, 0)),
         "Unreferenced transfer MIX trailer"},
        {"checksum of 19 bytes", layout({{1, 0, 4}}, filled(4, 'a'), 1, filled(19, 0)),
         "Unreferenced transfer MIX trailer"},
        {"checksum of 21 bytes", layout({{1, 0, 4}}, filled(4, 'a'), 1, filled(21, 0)),
         "Unreferenced transfer MIX trailer"},
        {"wrong checksum", layout({{1, 0, 4}}, filled(4, 'a'), 1, filled(20, 0)), "Transfer MIX checksum mismatch"},
        {"right checksum", layout({{1, 0, 4}}, filled(4, 'a'), 1, openssl_sha1(filled(4, 'a'))), ""},
        {"duplicate ids", layout({{1, 0, 2}, {1, 2, 2}}, filled(4, 'a')), "Duplicate transfer MIX file IDs"},
        {"entry past its body", layout({{1, 0, 4}, {2, 4, 4}}, filled(6, 'a')),
         "Transfer MIX entry exceeds its body"},
    };
    for (auto& c : cases) {
        auto archive = MixArchive::from_bytes(testsupport::write_mix_layout(c.layout));
        ASSERT_TRUE(archive) << c.what;
        auto r = archive->validate_complete_layout();
        if (c.reason.empty()) {
            EXPECT_TRUE(r) << c.what << ": " << r.error().display();
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error().display(), "Invalid MIX archive: " + c.reason) << c.what;
        }
    }
}

TEST(ValidateCompleteLayout, WriterArchivesPassInEveryPlainForm) {
    std::vector<testsupport::MixFile> files = {testsupport::mix_file("map.map", "[Basic]\nName=x\n"),
                                               testsupport::mix_file("map.pkt", "[MultiMaps]\n")};
    for (MixForm form : {MixForm::Old, MixForm::NewPlain}) {
        auto options = testsupport::mix_options(form);
        options.align = 16;
        options.pad_byte = ' ';
        auto archive = MixArchive::from_bytes(testsupport::write_mix(files, options));
        ASSERT_TRUE(archive);
        EXPECT_TRUE(archive->validate_complete_layout());
    }
}

}  // namespace
}  // namespace zarnik::assets::archive
