/*
 * Seals requests and replies with EnvelopeCodec and opens them again, with encryption on and off.
 * An encrypted envelope is an object whose "data" string holds the whole inner JSON as cipher
 * text; without encryption the envelope travels as it is. One codec plays both sides here, since
 * both need the same key and vector. Where opening fails, the tests check which step gave up as
 * well as the failure itself.
 */
#include "protocol/envelope.h"

#include <gtest/gtest.h>

#include "protocol/cipher.h"

namespace transport {
namespace {

using nlohmann::json;
using Fault = EnvelopeCodec::Fault;

const std::string kKey = "k16-abcdefghijkl";
const std::string kIv = "0011223344556677";

// What the client sends must be what the server reads, in both modes.
TEST(EnvelopeCodec, SealedRequestDecodesOnTheOtherSide) {
    const json request{{"en", "JPR"}, {"data", {{"joinCode", "ab12"}}}};
    for (bool encrypt : {false, true}) {
        const EnvelopeCodec codec(encrypt, kKey, kIv);
        auto sealed = codec.seal(request);
        ASSERT_TRUE(sealed) << sealed.error();
        EXPECT_EQ(sealed->contains("en"), !encrypt) << "encrypted envelopes hide their code";
        std::string en;
        // decode reports the code twice, in the result and through this argument, and the two must
        // agree.
        auto decoded = codec.decode(sealed.value(), en);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->en, "JPR");
        EXPECT_EQ(en, "JPR");
        EXPECT_EQ(decoded->data, request["data"]);
    }
}

// A reply the server builds opens on the client as the plain envelope.
TEST(EnvelopeCodec, ReplyOpensToItsFields) {
    const EnvelopeCodec codec(true, kKey, kIv);
    // error() returns the reply already sealed, so open() has to undo it before the fields can be
    // compared.
    auto opened = codec.open(codec.error("TCD", "That card is not in your hand."));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened.value(), (json{{"en", "TCD"},
                                    {"status", "error"},
                                    {"message", "That card is not in your hand."},
                                    {"data", json::object()}}));
    // Without encryption the argument is the envelope, whatever it is; the reader judges it.
    auto plain = EnvelopeCodec(false, kKey, kIv).open(json::array());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value(), json::array());
}

struct Unopenable {
    const char* name;
    json arg;
    Fault fault;
    bool hostile;
};

// Calls value() without a check, so the text must not be empty: aesEncrypt refuses that.
json sealedText(const std::string& plain) { return {{"data", aesEncrypt(plain, kKey, kIv).value()}}; }

TEST(EnvelopeCodec, EncryptedArgumentsThatCannotBeOpenedSayWhy) {
    // The rows follow the steps of opening: shape of the argument, decryption, parsing, depth, and
    // last the type of the result. The row with the wrong key depends on its exact key: the
    // decrypted tail is arbitrary and on rare occasions looks like valid padding, and the fault
    // would then come from a later step.
    const std::vector<Unopenable> cases = {
        {"plain envelope", {{"en", "GL"}}, Fault::NotEncrypted, false},
        {"not an object", json::array({"x"}), Fault::NotEncrypted, false},
        {"data not a string", {{"data", {{"en", "GL"}}}}, Fault::NotEncrypted, false},
        {"not Base64", {{"data", "garbage"}}, Fault::Undecryptable, false},
        {"wrong key", {{"data", aesEncrypt("{}", "k16-ABCDEFGHIJKL", kIv).value()}}, Fault::Undecryptable, false},
        {"not JSON", sealedText("{broken"), Fault::NotJson, false},
        {"nested past the limit", sealedText(std::string(100, '[') + std::string(100, ']')), Fault::TooDeep, true},
        {"an array", sealedText("[1]"), Fault::NotObject, false},
    };
    const EnvelopeCodec codec(true, kKey, kIv);
    for (const auto& c : cases) {
        // Starts as None, so an open() that fails without setting the fault is caught.
        Fault fault = Fault::None;
        auto opened = codec.open(c.arg, &fault);
        EXPECT_FALSE(opened) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        EXPECT_EQ(opened.hostile(), c.hostile) << c.name;
        EXPECT_FALSE(opened.error().empty()) << c.name;
    }
}

}  // namespace
}  // namespace transport
