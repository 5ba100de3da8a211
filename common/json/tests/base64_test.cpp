/*
 * Checks base64 encoding against fixed texts, decoding back to the same bytes, and which stray
 * characters the decoder skips or refuses.
 */
#include "common/json/base64.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodeRfc4648Vectors) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(bytes_to_base64(bytes(c.in)), c.out);
    EXPECT_EQ(bytes_from_base64(c.out), bytes(c.in));
  }
  // The 24 bits split into the groups 62, 63, 62, 63, which use the two symbols of the standard
  // alphabet that the URL alphabet replaces.
  const std::vector<uint8_t> high{0xFB, 0xFF, 0xBF};
  EXPECT_EQ(bytes_to_base64(high), "+/+/");
}

TEST(Base64, AllByteValuesRoundTrip) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  // The lengths leave remainders 0, 1 and 2 when divided by 3, near both ends of the range, so
  // each padding form is met.
  for (std::size_t n : {0u, 1u, 2u, 3u, 254u, 255u, 256u}) {
    const std::vector<uint8_t> part(all.begin(), all.begin() + n);
    EXPECT_EQ(bytes_from_base64(bytes_to_base64(part)), part) << n;
  }
}

TEST(Base64, LenientDecoding) {
  struct Case {
    std::string_view in;
    // nullopt marks a refused text, while an empty string marks one that decodes to no bytes.
    std::optional<std::string_view> out;
  };
  const Case cases[] = {
      {"Zm9v\nYmFy", "foobar"},
      {" Zm 9v\r\n\tYm\fFy ", "foobar"},
      {"Zm9vYg", "foob"},          // padding missing
      {"Zm9vYg=====", "foob"},     // padding superfluous
      {"Z=m=9=v", "foo"},          // "=" skipped wherever it stands
      {"=", ""},
      {"Zg=", "f"},
      {"Z", ""},                   // six bits: no whole byte
      {"Zm9vY", "foo"},            // leftover bits dropped
      {"Zm9v-", std::nullopt},     // URL alphabet refused
      {"Zm_9v", std::nullopt},
      {"Zm9v.", std::nullopt},
      {"Zm9v\v", std::nullopt},    // vertical tab is not in the skip list
      {"Zm9v\xC3\xA9", std::nullopt},
      {std::string_view("Zm\0v", 4), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const auto got = bytes_from_base64(c.in);
    if (c.out) {
      // Stops the test before an empty result is dereferenced below.
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, bytes(*c.out));
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
}

}  // namespace
}  // namespace tavix
