// SHA-256 against the published test vectors (FIPS 180-4 examples, NIST
// CAVP short and long messages), whole and fed in uneven pieces.
#include <gtest/gtest.h>

#include <string>

#include "base/Sha256.hpp"

namespace {

struct Vector {
    std::string message;
    const char* digest;
};

TEST(Sha256, KnownVectors) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Around the block's end (from Python's hashlib): the length in the
        // same block, in a second one, a whole block of message.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.message.size());
        a2m::Sha256 whole;
        whole.add(v.message);
        std::string digest = whole.hex_digest();
        EXPECT_EQ(digest, v.digest);
        // The same bytes in pieces of 1, 3, 63, 64 and 65 bytes.
        for (std::size_t piece : {1u, 3u, 63u, 64u, 65u}) {
            a2m::Sha256 pieces;
            for (std::size_t at = 0; at < v.message.size(); at += piece)
                pieces.add(std::string_view(v.message).substr(at, piece));
            EXPECT_EQ(pieces.hex_digest(), digest) << piece;
        }
    }
}

}  // namespace
