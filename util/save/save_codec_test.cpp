#include "util/save/save_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <unordered_map>

#include "util/save/lookup_hash.h"

namespace zarnik::util::save {
namespace {

namespace sc = save_codec;
using Bytes = std::vector<std::uint8_t>;

// ---- fixture types ----

template <int Frac>
struct Fixed {
    std::int32_t bits = 0;
    static constexpr std::string_view saved_key = "FixedI32";
    ZARNIK_SAVED_AS(Fixed, "FixedI32", bits)
    bool operator==(const Fixed&) const = default;
};

enum class Stance { Guard, Hunt, Sleep };
ZARNIK_SAVED_ENUM(Stance, Guard, Hunt, Sleep)

struct Stop {
    ZARNIK_SAVED_UNIT(Stop)
    bool operator==(const Stop&) const = default;
};
struct Move {
    std::uint64_t cell = 0;
    ZARNIK_SAVED_NEWTYPE(Move, cell)
    bool operator==(const Move&) const = default;
};
struct Attack {
    std::uint64_t target = 0;
    bool force = false;
    ZARNIK_SAVED(Attack, target, force)
    bool operator==(const Attack&) const = default;
};
struct Order : std::variant<Stop, Move, Attack> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Order)
};

struct GoldenRich {
    bool flag = false;
    std::int8_t a = 0;
    std::uint16_t b = 0;
    std::int32_t c = 0;
    std::uint64_t d = 0;
    u128 e = 0;
    float f = 0;
    double g = 0;
    std::string s;
    std::optional<std::optional<std::string>> oo;
    std::vector<std::pair<std::int16_t, std::int16_t>> pts;
    std::array<std::optional<std::int32_t>, 3> arr;
    std::unordered_map<std::uint64_t, std::uint32_t, lookup_hash::Hash<std::uint64_t>> by_id;
    std::map<std::int32_t, bool> by_sign;
    std::map<std::string, std::int32_t> by_name;
    std::map<std::pair<std::uint16_t, std::uint16_t>, double> by_cell;
    std::set<std::uint64_t> ids;
    Stance stance = Stance::Guard;
    Order order;
    Fixed<16> fx;
    std::vector<std::uint8_t> raw;
    ZARNIK_SAVED(GoldenRich, flag, a, b, c, d, e, f, g, s, oo, pts, arr, by_id, by_sign, by_name, by_cell, ids, stance,
                 order, fx, raw)
};

GoldenRich golden_value() {
    GoldenRich r;
    r.flag = true;
    r.a = -2;
    r.b = 0xBEEF;
    r.c = -123456;
    r.d = 0x0123456789ABCDEFULL;
    r.e = (u128{1} << 100) + 5;
    r.f = -0.0f;
    r.g = std::bit_cast<double>(std::uint64_t{0x7FF8000000000123ULL});
    r.s = "h\xc3\xa9llo";
    r.oo = std::optional<std::string>();
    r.pts = {{1, -1}, {300, -300}};
    r.arr = {5, std::nullopt, -7};
    r.by_id = {{2, 20}, {256, 30}, {1, 10}};
    r.by_sign = {{-1, true}, {0, false}, {1, true}};
    r.by_name = {{"zz", 1}, {"a", 2}, {"b", 3}};
    r.by_cell = {{{1, 0}, 0.5}, {{256, 0}, 1.5}};
    r.ids = {256, 1};
    r.stance = Stance::Hunt;
    r.order = Attack{77, true};
    r.fx.bits = 98304;
    r.raw = {0, 127, 255};
    return r;
}

// Bytes built by util/tools/codec_golden.py with Python's struct module.
const Bytes kGoldenBytes = {0x01, 0xfe, 0xef, 0xbe, 0xc0, 0x1d, 0xfe, 0xff, 0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x23, 0x01, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x7f, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x68, 0xc3, 0xa9, 0x6c, 0x6c, 0x6f, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xff, 0xff, 0x2c, 0x01, 0xd4, 0xfe, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0xf9, 0xff, 0xff, 0xff, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1e, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xff, 0xff, 0xff, 0xff, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x62, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7a, 0x7a, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x3f, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0x3f, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x4d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x80, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7f, 0xff};

Bytes hex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') { ++i; continue; }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

template <typename T>
Bytes encode(const T& v) {
    auto r = sc::serialize(v);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r ? *r : Bytes{};
}

TEST(SaveCodecWriter, MatchesIndependentEncoding) {
    EXPECT_EQ(encode(golden_value()), kGoldenBytes);
}

struct WithInnerEnum {
    enum class Kind { Near, Far };
    ZARNIK_SAVED_MEMBER_ENUM(Kind, Near, Far)
    Kind kind = Kind::Near;
    ZARNIK_SAVED(WithInnerEnum, kind)
};

TEST(SaveCodecWriter, FormsOfTheExamples) {
    EXPECT_EQ(encode(WithInnerEnum{WithInnerEnum::Kind::Far}), hex("01000000"));
    EXPECT_EQ(encode(Fixed<16>{98304}), hex("00800100"));
    EXPECT_EQ(encode(std::optional<std::optional<std::string>>()), hex("00"));
    EXPECT_EQ(encode(std::optional<std::optional<std::string>>(std::optional<std::string>())), hex("0100"));
    EXPECT_EQ(encode(std::optional<std::optional<std::string>>(std::string("a"))), hex("0101 0100000000000000 61"));
    EXPECT_EQ(encode(std::map<std::uint64_t, std::uint8_t>{}), hex("0000000000000000"));
    EXPECT_EQ(encode(std::unordered_map<std::string, std::string>{}), hex("0000000000000000"));
    EXPECT_EQ(encode(std::set<std::uint64_t>{256, 1}),
              hex("0200000000000000 0100000000000000 0001000000000000"));
    // A 256-byte string key sorts before a one-byte key: its length's first byte is 0.
    std::map<std::string, std::uint8_t> by_len{{"b", 1}, {std::string(256, 'a'), 2}};
    const Bytes bytes = encode(by_len);
    ASSERT_EQ(bytes.size(), 8 + (8 + 256 + 1) + (8 + 1 + 1));
    EXPECT_EQ(bytes[8], 0x00);
    EXPECT_EQ(bytes[9], 0x01);
    EXPECT_EQ(encode(std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint8_t>{{{1, 0}, 1}, {{256, 0}, 2}}),
              hex("0200000000000000 00010000 02 01000000 01"));
    EXPECT_EQ(encode(Order{Stop{}}), hex("00000000"));
    EXPECT_EQ(encode(Order{Move{5}}), hex("01000000 0500000000000000"));
    EXPECT_EQ(encode(std::size_t{7}), hex("0700000000000000"));
}

TEST(SaveCodecWriter, HashMapsWriteLikeOrderedMaps) {
    std::unordered_map<std::uint64_t, std::string> a, b;
    for (std::uint64_t i = 0; i < 200; ++i) a[i * 7919] = std::to_string(i);
    for (std::uint64_t i = 200; i-- > 0;) b[i * 7919] = std::to_string(i);
    b.rehash(4096);
    std::map<std::uint64_t, std::string> ordered(a.begin(), a.end());
    EXPECT_EQ(encode(a), encode(b));
    EXPECT_EQ(encode(a), encode(ordered));
}

TEST(SaveCodecWriter, MapEntriesAscendByKeyBytes) {
    // Keys of many lengths sharing prefixes; entries are read back in written
    // order and each key's bytes must exceed the previous one's.
    std::mt19937 rng(5);
    std::map<std::vector<std::uint8_t>, std::uint8_t> keys;
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint8_t> k(rng() % 12);
        for (auto& b : k) b = static_cast<std::uint8_t>(rng() % 3);
        keys[k] = 1;
    }
    std::unordered_map<std::string, std::uint8_t> strings;
    for (int i = 0; i < 300; ++i) strings[std::string(rng() % 300, static_cast<char>('a' + rng() % 2))] = 2;
    auto check = [](const Bytes& bytes, auto key_len) {
        std::size_t at = 8;
        Bytes previous;
        bool first = true;
        while (at < bytes.size()) {
            const std::size_t len = key_len(bytes, at);
            Bytes key(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
            if (!first) {
                EXPECT_TRUE(std::lexicographical_compare(previous.begin(), previous.end(), key.begin(), key.end()));
            }
            previous = key;
            first = false;
            at += len + 1;  // the one-byte value
        }
        EXPECT_EQ(at, bytes.size());
    };
    auto counted = [](const Bytes& b, std::size_t at) {
        std::uint64_t n;
        std::memcpy(&n, b.data() + at, 8);
        return static_cast<std::size_t>(8 + n);
    };
    check(encode(keys), counted);
    check(encode(strings), counted);
}

TEST(SaveCodecWriter, SortedMapStates) {
    sc::Serializer s;
    {
        auto m = s.begin_map(5);
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->key(std::uint8_t{1}));
        ASSERT_TRUE(m->key(std::uint8_t{2}));  // replaces the first key
        ASSERT_TRUE(m->value(std::uint8_t{9}));
        ASSERT_TRUE(m->entry(std::uint8_t{0}, std::uint8_t{8}));
        ASSERT_TRUE(m->entry(std::uint8_t{3}, std::uint8_t{7}));
        ASSERT_TRUE(m->end());
    }
    EXPECT_EQ(s.output, hex("0300000000000000 0008 0209 0307"));

    sc::Serializer v;
    auto m = v.begin_map(1);
    auto r = m->value(std::uint8_t{1});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "a map value precedes its key");

    sc::Serializer k;
    auto open = k.begin_map(1);
    ASSERT_TRUE(open->entry(std::uint8_t{1}, std::uint8_t{1}));
    ASSERT_TRUE(open->key(std::uint8_t{2}));
    auto end = open->end();
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().display(), "a map key has no value");
    EXPECT_TRUE(k.output.empty());

    sc::Serializer u;
    EXPECT_EQ(u.begin_seq(std::nullopt).error().kind(), sc::Error::Kind::UnknownLength);
    EXPECT_EQ(u.begin_map(std::nullopt).error().display(),
              "a sequence or map must know its length before its first element");
    EXPECT_TRUE(u.output.empty());
}

// A value whose writer refuses it: errors pass up and nothing partial is returned.
struct Refusing {
    using saved_type = std::uint32_t;
    const std::uint32_t& saved_view() const {
        static const std::uint32_t v = 0;
        return v;
    }
    void saved_assign(std::uint32_t) {}
};

TEST(SaveCodecReader, RoundTripsRichValues) {
    const GoldenRich g = golden_value();
    auto back = sc::deserialize<GoldenRich>(kGoldenBytes);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(encode(*back), kGoldenBytes);
    EXPECT_TRUE(std::isnan(back->g));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back->g), 0x7FF8000000000123ULL);
    EXPECT_TRUE(std::signbit(back->f));
    EXPECT_EQ(back->e, g.e);
    EXPECT_EQ(back->by_id, g.by_id);
    EXPECT_EQ(back->ids, g.ids);
    EXPECT_EQ(back->order, g.order);
    EXPECT_EQ(back->s, g.s);

    // Trailing bytes stay unread.
    Bytes longer = kGoldenBytes;
    longer.push_back(0xAA);
    auto prefix = sc::deserialize_prefix<GoldenRich>(longer);
    ASSERT_TRUE(prefix);
    ASSERT_EQ(prefix->second.size(), 1u);
    EXPECT_EQ(prefix->second[0], 0xAA);
}

TEST(SaveCodecReader, RoundTripsOtherContainers) {
    const std::vector<bool> bits{true, false, true};
    EXPECT_EQ(encode(bits), hex("0300000000000000 010001"));
    EXPECT_EQ(*sc::deserialize<std::vector<bool>>(encode(bits)), bits);
    const std::deque<std::string> names{"a", "bc"};
    EXPECT_EQ(*sc::deserialize<std::deque<std::string>>(encode(names)), names);
    const std::tuple<std::uint8_t, std::vector<std::uint64_t>, std::optional<std::optional<std::string>>> t{
        1, {2, 3}, std::optional<std::string>("x")};
    EXPECT_EQ(*sc::deserialize<std::remove_const_t<decltype(t)>>(encode(t)), t);
    auto box = sc::deserialize<std::unique_ptr<std::int16_t>>(hex("feff"));
    ASSERT_TRUE(box && *box);
    EXPECT_EQ(**box, -2);
    EXPECT_EQ(encode(*box), hex("feff"));
}

TEST(SaveCodecReader, EmptyPackedSequences) {
    // An empty vector of integers is read as one block copy of no bytes: the
    // copy must not be handed the empty vector's null data pointer (found by
    // fuzzing under UBSan), with no input left or with more following.
    for (const auto& input : {hex("0000000000000000"), hex("0000000000000000 ff")}) {
        auto words = sc::deserialize_prefix<std::vector<std::uint32_t>>(input);
        ASSERT_TRUE(words);
        EXPECT_TRUE(words->first.empty());
        EXPECT_EQ(words->second.size(), input.size() - 8);
        EXPECT_TRUE(sc::deserialize<std::vector<std::uint64_t>>(input)->empty());
        EXPECT_TRUE(sc::deserialize<std::vector<std::int8_t>>(input)->empty());
    }
    // Nested: an empty packed vector inside a map value and a tuple.
    const std::map<std::uint8_t, std::vector<std::uint16_t>> nested{{1, {}}, {2, {7}}};
    EXPECT_EQ((*sc::deserialize<std::map<std::uint8_t, std::vector<std::uint16_t>>>(encode(nested))), nested);
}

TEST(SaveCodecReader, ReadsUnsortedAndRepeatedKeys) {
    // Keys 2, 1, 2: out of order and repeated; the last value wins.
    const Bytes bytes = hex("0300000000000000 02 0a 01 0b 02 0c");
    auto m = sc::deserialize<std::map<std::uint8_t, std::uint8_t>>(bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (std::map<std::uint8_t, std::uint8_t>{{1, 0x0b}, {2, 0x0c}}));
    auto fx = sc::deserialize<Fixed<16>>(hex("0000ffff"));
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->bits, -65536);
    auto arr = sc::deserialize_prefix<std::array<std::int32_t, 5>>(Bytes(20, 1));
    ASSERT_TRUE(arr);
    EXPECT_TRUE(arr->second.empty());
}

template <typename T>
std::string read_error(const Bytes& bytes) {
    auto r = sc::deserialize<T>(bytes);
    return r ? std::string("ok") : r.error().display();
}

struct Empty {
    ZARNIK_SAVED(Empty)
};
struct Nest {
    std::vector<Nest> inner;
    ZARNIK_SAVED(Nest, inner)
};

TEST(SaveCodecReader, MalformedInputs) {
    const Bytes huge_string = hex("0000000000000080 00000000000000000000");
    struct Case {
        std::string name;
        std::string got;
        std::string want;
    };
    const Case cases[] = {
        {"empty bool", read_error<bool>({}), "unexpected end of input"},
        {"empty option", read_error<std::optional<std::uint8_t>>({}), "unexpected end of input"},
        {"empty string", read_error<std::string>({}), "unexpected end of input"},
        {"empty sequence", read_error<std::vector<std::uint8_t>>({}), "unexpected end of input"},
        {"bool 2", read_error<bool>({2}), "invalid bool byte 2"},
        {"tag 2", read_error<std::optional<bool>>({2}), "invalid Option tag 2"},
        {"bool in map", read_error<std::map<std::uint8_t, bool>>(hex("0100000000000000 01 07")), "invalid bool byte 7"},
        {"tag in map", read_error<std::map<std::uint8_t, std::optional<std::uint8_t>>>(hex("0100000000000000 01 09")),
         "invalid Option tag 9"},
        {"string 2^63", read_error<std::string>(huge_string), "unexpected end of input"},
        {"utf8 FF FE", read_error<std::string>(hex("0200000000000000 fffe")),
         "invalid UTF-8 string: invalid utf-8 sequence of 1 bytes from index 0"},
        {"utf8 cut", read_error<std::string>(hex("0300000000000000 61 e2 82")),
         "invalid UTF-8 string: incomplete utf-8 byte sequence from index 1"},
        {"utf8 surrogate", read_error<std::string>(hex("0300000000000000 eda080")),
         "invalid UTF-8 string: invalid utf-8 sequence of 1 bytes from index 0"},
        {"utf8 bad third", read_error<std::string>(hex("0300000000000000 e282 41")),
         "invalid UTF-8 string: invalid utf-8 sequence of 2 bytes from index 0"},
        {"sequence short", read_error<std::vector<std::uint32_t>>(hex("0a00000000000000 010000000200000003000000")),
         "unexpected end of input"},
        {"strings short", read_error<std::vector<std::string>>(hex("0a00000000000000 0100000000000000 61")),
         "unexpected end of input"},
        {"array 19 bytes", read_error<std::array<std::int32_t, 5>>(Bytes(19, 0)), "unexpected end of input"},
        {"enum index 12", read_error<Stance>(hex("0c000000")),
         "invalid value: integer `12`, expected variant index 0 <= i < 3"},
        {"variant index 3", read_error<Order>(hex("03000000")),
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"map count forged", read_error<std::unordered_map<std::uint64_t, std::uint64_t>>(hex("ffffffffffffff7f 01")),
         "unexpected end of input"},
        {"empty elements forged", read_error<std::vector<Empty>>(hex("ffffffffffffffff")),
         "invalid length 18446744073709551615, expected at most 1048576 elements with an empty saved form"},
        {"empty elements allowed", read_error<std::vector<Empty>>(hex("0001000000000000")), "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

    // Each variant's payload and the errors no read path raises.
    EXPECT_EQ(sc::Error::invalid_char().display(), "invalid char encoding");
    EXPECT_EQ(sc::Error::length_overflow(99).display(), "length 99 does not fit in memory");
    EXPECT_EQ(sc::Error::not_self_describing("any").display(), "any needs a self-describing format");
    EXPECT_EQ(sc::Error::custom("as is").display(), "as is");
    auto bad = sc::deserialize<bool>(Bytes{2});
    EXPECT_EQ(bad.error().kind(), sc::Error::Kind::InvalidBool);
    EXPECT_EQ(bad.error().value(), 2u);
    auto utf = sc::deserialize<std::string>(hex("0100000000000000 ff"));
    ASSERT_TRUE(utf.error().utf8());
    EXPECT_EQ(utf.error().utf8()->valid_up_to, 0u);
    EXPECT_EQ(sc::invalid_length(3, "an array of length 5").display(), "invalid length 3, expected an array of length 5");
}

TEST(SaveCodecReader, BoundsNestingOfNamedTypes) {
    // Each level: a vector count of 1, then the nested value.
    auto nested = [](std::size_t levels) {
        Bytes b;
        for (std::size_t i = 0; i + 1 < levels; ++i) b.insert(b.end(), {1, 0, 0, 0, 0, 0, 0, 0});
        b.insert(b.end(), 8, 0);
        return b;
    };
    EXPECT_EQ(read_error<Nest>(nested(256)), "ok");
    EXPECT_EQ(read_error<Nest>(nested(257)), "saved value nests more than 256 named types");
    EXPECT_EQ(read_error<Nest>(nested(100000)), "saved value nests more than 256 named types");
}

TEST(SaveCodecReader, ElementsAccess) {
    const Bytes bytes = hex("0100 0200");
    sc::Deserializer d(bytes);
    sc::Elements el(d, 2);
    auto a = el.next<std::uint16_t>();
    auto b = el.next<std::uint16_t>();
    auto c = el.next<std::uint16_t>();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(**a, 1);
    EXPECT_EQ(**b, 2);
    EXPECT_FALSE(c->has_value());
    EXPECT_EQ(el.remaining(), 0u);
}

}  // namespace
}  // namespace zarnik::util::save
