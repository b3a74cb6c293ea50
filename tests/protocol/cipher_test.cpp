/*
 * Checks aesEncrypt, aesDecrypt and the Base64 pair against answers fixed in advance, against each
 * other and against input they must refuse. Keys, vector and plain text go in as raw bytes and
 * cipher text travels as Base64, so the cipher tests exercise the encoding too. The fixed answers
 * pin the format itself, which a round trip cannot do, since matching mistakes in both directions
 * would cancel out. Failures come back as a value that tests false and carries an error text.
 */
#include "protocol/cipher.h"

#include <gtest/gtest.h>

namespace transport {
namespace {

// The vector's 16 characters are its 16 bytes, one AES block; they are not hex digits to unpack.
const std::string kIv = "0011223344556677";
// Keys are taken byte for byte, so lengths of 16, 24 and 32 select AES-128, AES-192 and AES-256.
const std::string kKey16 = "k16-abcdefghijkl";
const std::string kKey24 = "k24-abcdefghijklmnopqrst";
const std::string kKey32 = "k32-abcdefghijklmnopqrstuvwxyz01";

struct KnownAnswer {
    std::string key;
    std::string plain;
    std::string base64;  // from `openssl enc -aes-N-cbc -K ... -iv ... | base64`
};

class CipherKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// Decryption starts from the table's text, not from what aesEncrypt just returned, so each
// direction is judged alone.
TEST_P(CipherKnownAnswer, EncryptsAndDecryptsLikeOpenSslEnc) {
    const auto& c = GetParam();
    auto encrypted = aesEncrypt(c.plain, c.key, kIv);
    ASSERT_TRUE(encrypted) << encrypted.error();
    EXPECT_EQ(encrypted.value(), c.base64);
    auto decrypted = aesDecrypt(c.base64, c.key, kIv);
    ASSERT_TRUE(decrypted) << decrypted.error();
    EXPECT_EQ(decrypted.value(), c.plain);
}

// PKCS#7 adds at least one byte: the 16 bytes of "exactly16bytes!!" grow to 32 and give 44 Base64
// characters, while "a" fills one block and gives 24. The text with the card suits has 9
// characters but 16 UTF-8 bytes, so it needs a second block too.
INSTANTIATE_TEST_SUITE_P(
    AllKeySizes, CipherKnownAnswer,
    ::testing::Values(KnownAnswer{kKey16, "a", "0fESGV5vxlYaOlQ8LD/YtQ=="},
                      KnownAnswer{kKey16, R"({"en":"GL","data":{}})", "4CwnGjd2qSWLqu+i8uwxo8zbCzSjTt5r1rzKGx/RLKU="},
                      KnownAnswer{kKey16, "exactly16bytes!!", "1eCvrGMw8feYtYndfOmYWTvSEx9RPFYnl1LJSfN5AS4="},
                      KnownAnswer{kKey16, "Jörg – ♠♥", "4s3Zcay+01sgLKReWuJTN3WSuNAh57Sq10khNOrIPhE="},
                      KnownAnswer{kKey24, "a", "XTQBxYn39/ShwzAe2k6R5g=="},
                      KnownAnswer{kKey24, R"({"en":"GL","data":{}})", "5UDMMFvef4L6fvug0AUTLoofb/xhCnyvOJ1n3pNtUeU="},
                      KnownAnswer{kKey24, "Jörg – ♠♥", "itVbsRybV93T2z79wliCjk0NGNs3/Vx3peyqTfouojQ="},
                      KnownAnswer{kKey32, "a", "8Vf3KNBbfSR8AgJcmEIxLg=="},
                      KnownAnswer{kKey32, "exactly16bytes!!", "N+Tv4hNlxuXM4gVWhEQxIssyq8RcbMlr874TfXNUW7w="},
                      KnownAnswer{kKey32, "Jörg – ♠♥", "7eD1UGrNI0DK5qAToV5LeHQ2KyCa2pIQxVUVPFSyyHQ="}));

TEST(Cipher, RoundTripsLongAndBinaryTextForEveryKeySize) {
    std::string text;
    // 7 and 256 share no factor, so every byte value occurs, beginning with NUL; text cut at a NUL
    // would not come back. 3000 bytes are 187 blocks and 8 bytes, so the last block is half
    // padding.
    for (int i = 0; i < 3000; ++i) text += static_cast<char>(i * 7 % 256);
    for (const auto& key : {kKey16, kKey24, kKey32}) {
        auto encrypted = aesEncrypt(text, key, kIv);
        ASSERT_TRUE(encrypted) << encrypted.error();
        auto decrypted = aesDecrypt(encrypted.value(), key, kIv);
        ASSERT_TRUE(decrypted) << decrypted.error();
        EXPECT_EQ(decrypted.value(), text) << "key of " << key.size();
    }
}

// The byte is padded to 16, and Base64 writes 4 characters for each started group of 3 bytes: 6
// groups, 24 characters.
TEST(Cipher, OneByteGivesOneBlockOf24Base64Characters) {
    auto encrypted = aesEncrypt("x", kKey16, kIv);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->size(), 24u);
}

struct CipherError {
    // Used as the test's name, so it must be unique and hold just letters, digits or underscores.
    std::string name;
    bool decrypt;
    std::string input, key, iv;
    // A part of the expected error text; the wording around it is free to change.
    std::string mentions;
};

class CipherErrors : public ::testing::TestWithParam<CipherError> {};

TEST_P(CipherErrors, AreReportedAsValues) {
    const auto& c = GetParam();
    auto r = c.decrypt ? aesDecrypt(c.input, c.key, c.iv) : aesEncrypt(c.input, c.key, c.iv);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.mentions), std::string::npos) << r.error();
}

// Each row spoils one argument and leaves the others valid, so the error can be traced to it.
// "YWJj" is sound Base64 but holds 3 bytes, which gets it past the decoder and on to the block
// length check.
INSTANTIATE_TEST_SUITE_P(
    Table, CipherErrors,
    ::testing::Values(CipherError{"EmptyPlainText", false, "", kKey16, kIv, "plainText"},
                      CipherError{"EmptyCipherText", true, "", kKey16, kIv, "cipherText"},
                      CipherError{"EmptyKeyEncrypt", false, "a", "", kIv, "Key"},
                      CipherError{"EmptyKeyDecrypt", true, "0fESGV5vxlYaOlQ8LD/YtQ==", "", kIv, "Key"},
                      CipherError{"EmptyVector", false, "a", kKey16, "", "Key"},
                      CipherError{"KeyOf15", false, "a", "k16-abcdefghijk", kIv, "expected 16, 24 or 32"},
                      CipherError{"KeyOf33", true, "0fESGV5vxlYaOlQ8LD/YtQ==", kKey32 + "!", kIv,
                                  "expected 16, 24 or 32"},
                      CipherError{"VectorOf17", false, "a", kKey16, kIv + "!", "expected 16"},
                      CipherError{"BadBase64Character", true, "0fESGV5vxlYaOlQ8LD/Yt*==", kKey16, kIv, "Base64"},
                      CipherError{"BadBase64Length", true, "0fESGV5vxlYaOlQ8LD/YtQ=", kKey16, kIv, "Base64"},
                      CipherError{"NotWholeBlocks", true, "YWJj", kKey16, kIv, "16-byte blocks"},
                      // One block encrypted without padding whose last byte is '!': no valid PKCS#7 tail.
                      CipherError{"BadPadding", true, "g18fhATodUmEibUY4XqiMw==", kKey16, kIv, "padding"}),
    [](const auto& info) { return info.param.name; });

struct Base64Case {
    std::string bytes, text;
};

class Base64Vectors : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Vectors, EncodeAndDecode) {
    EXPECT_EQ(base64Encode(GetParam().bytes), GetParam().text);
    auto back = base64Decode(GetParam().text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), GetParam().bytes);
}

// The test vectors of RFC 4648, plus bytes that use the last two alphabet characters.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                           Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                                           Base64Case{"\xfb\xff\xbf", "+/+/"}));

// "Zh==" and "Zm9=" have a valid length but leave non-zero bits behind the last whole byte: h is
// 33, binary 100001, and just its top two bits are used. Accepting it would give one byte string
// two spellings.
TEST(Base64, RefusesMalformedText) {
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v=Zm9", "Zh==", "Zm9=", "Zm 9", "Zm9v\n", "=Zm9", "Zm-_"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

}  // namespace
}  // namespace transport
