// Rendered synthesiser output pinned by SHA-256 digests of WAV files: single-channel tones over a
// grid of feedback, modulator level and waveform (the strongly fed-back ones included), and busy
// tunes with and without rhythm mode. The digests must be the same on every compiler, processor
// and system the program is built for.

#include "audio/ImfPlayer.h"
#include "audio/OplChip.h"
#include "authoring/Imf.h"
#include "authoring/Wav.h"
#include "support/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Renders fixed register sequences and generated tunes to interleaved 16-bit stereo, packs them as
// WAV, hashes the bytes and compares the hash with a table entry found by name. Tones write
// registers straight into a chip, while the pinned tunes pass through the IMF encoder and the
// player. A further test leaves the table aside and compares raw samples between lane widths. Each
// render builds its own chip or player, so no sound state carries over from one case to the next.
// The sample rate here feeds the chip, the player and the WAV encoder alike, so changing it
// invalidates the rendered digests.
constexpr int kRate = 44100;

// The digest covers the whole encoded file, so the channel count and rate handed to the encoder
// are pinned along with the samples. The vector must hold left and right samples in turn, as the
// chip and the player write them.
std::string wavDigest(const std::vector<std::int16_t>& stereo) {
    const auto wav = romp::authoring::encodeWav(stereo, 2, kRate);
    // A failed encoding yields a text that can't equal a 64-digit hex digest, so the case fails in
    // expectDigest with a readable reason instead of dereferencing an empty result.
    return wav ? romptest::sha256Hex(*wav) : std::string("no wav");
}

// Modulator levels of the grid.
constexpr int kLevels[5] = {0, 12, 24, 40, 63};

// One note on channel 0: feedback `feedback`, modulator total level `tl`, both operators playing
// waveform `ws`, tremolo on the modulator, vibrato on the carrier; 0.25 s keyed, 0.1 s released.
std::vector<std::int16_t> renderTone(int feedback, int tl, int ws, romp::OplLanes lanes = romp::oplBestLanes()) {
    // A fresh chip for each tone keeps envelopes, phases and feedback history of an earlier grid
    // point out of this one, so the grid can be reordered or cut down without changing a digest.
    romp::OplChip chip(kRate);
    // The default argument picks the best width of the machine at each call, so the grid runs on
    // different widths on different processors and must still meet the same digests.
    chip.useLanes(lanes);
    // Takes plain ints so that the literals and shifted values below need no casts. Both arguments
    // are cut to eight bits, and the values passed here fit: the largest feedback gives 7 << 1 =
    // 14 and the largest level is 63.
    auto w = [&](int reg, int value) {
        chip.writeRegister(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    };
    // Bit 5 of register 0x01 enables waveform selection on an OPL2. Without it the writes to 0xE0
    // and 0xE3 would have no effect there and the operators would play plain sines.
    w(0x01, 0x20);
    // The top two bits select the deep tremolo and the deep vibrato, which makes both effects
    // weigh more in the digest. Bit 5 stays clear, so rhythm mode is off.
    w(0xBD, 0xC0);
    w(0x20, 0xA1); // modulator: tremolo, sustain, mult 1
    w(0x23, 0x62); // carrier: vibrato, sustain, mult 2
    // The low six bits are an attenuation in steps of 0.75 dB, so 0 is the loudest modulator and
    // 63 the quietest: level 24 means 18 dB less. The key scaling bits above them stay zero for
    // the levels in kLevels, which go no higher than 63.
    w(0x40, tl);
    w(0x43, 0x04);
    // The high nibble is the attack rate and the low nibble the decay rate. The modulator attacks
    // at the top rate of 15 and the carrier below at 11, so the timbre and the loudness follow
    // different curves.
    w(0x60, 0xF3);
    w(0x63, 0xB4);
    // The high nibble is the sustain level and the low nibble the release rate. The release rates
    // of 5 and 6 shape the last 0.1 s, after the key is let go.
    w(0x80, 0x25);
    w(0x83, 0x36);
    w(0xE0, ws);
    w(0xE3, ws);
    // Feedback sits in bits 1 to 3, hence the shift. Bit 0 stays clear, which selects frequency
    // modulation: operator 1 drives the phase of operator 2 and isn't heard directly, so feedback
    // and level reach the output only through the carrier.
    w(0xC0, feedback << 1);
    // The low eight bits of the frequency number go first and 0xB0, with its top two bits and the
    // key, comes last, so the note starts with every other setting in place. On an OPL2 the number
    // 0x241 in block 4 gives 577 * 49716 / 65536, about 438 Hz, for the modulator and twice that
    // for the carrier.
    w(0xA0, 0x41);
    w(0xB0, 0x32); // fnum 0x241, block 4, key on
    // 44100 * 35 / 100 is exactly 15435 frames, or 30870 samples for the two sides. Multiplying
    // before dividing keeps the integer arithmetic exact.
    std::vector<std::int16_t> out(static_cast<std::size_t>(kRate * 35 / 100) * 2);
    const int keyed = kRate / 4;
    chip.render(out.data(), keyed, 1.0f);
    // 0x12 is 0x32 with the key bit 0x20 cleared. Block and frequency bits must be repeated
    // because they share the register; dropping them would shift the pitch during the release.
    w(0xB0, 0x12);
    // The offset counts samples and the length counts frames: writing starts at sample 22050 and
    // covers 15435 - 11025 = 4410 frames. Together the two calls fill the buffer exactly, so a
    // change to the total here must be matched in the allocation above.
    chip.render(out.data() + 2 * keyed, kRate * 35 / 100 - keyed, 1.0f);
    return out;
}

// Encodes the tune to IMF bytes and plays them back through the player, so the tune digests depend
// on the encoder and the player's timing as well as on the synthesiser. renderTuneOnChip leaves
// both out.
std::vector<std::int16_t> renderTune(int seconds, bool rhythm) {
    const auto bytes = romp::authoring::encodeImf(romp::authoring::busyTune(seconds, rhythm));
    romp::ImfPlayer player(kRate);
    player.load(bytes, false);
    std::vector<std::int16_t> out(static_cast<std::size_t>(kRate * seconds) * 2);
    // Here `done` counts samples, so a block of 512 frames advances it by 1024. The minimum
    // shortens the last block to what the buffer still holds: for 2 s, or 88200 frames, there are
    // 172 full blocks and a last one of 136 frames. Without it the final call would write past the
    // end.
    for (std::size_t done = 0; done < out.size(); done += 2 * 512)
        player.render(out.data() + done, static_cast<int>(std::min<std::size_t>(512, (out.size() - done) / 2)), 1.0f);
    return out;
}

// The busy rhythm tune straight into a chip, 77 frames per tick.
std::vector<std::int16_t> renderTuneOnChip(romp::OplLanes lanes) {
    // Register writes go directly to the chip because the lane width has to be chosen on it. The
    // result isn't looked up in the digest table; it is only compared with another run of this
    // function, so the tick length needs to be the same between runs but needn't match the
    // player's.
    romp::OplChip chip(kRate);
    // These are EXPECT checks because the fatal ASSERT forms can't be used in a function that
    // returns a value.
    EXPECT_TRUE(chip.useLanes(lanes));
    // Confirms that the requested width is really in use. If the chip stayed on another width, the
    // later comparison could pass without having exercised the one it names.
    EXPECT_EQ(chip.lanes(), lanes);
    std::vector<std::int16_t> out;
    for (const romp::ImfCommand& c : romp::authoring::busyTune(1, true)) {
        chip.writeRegister(c.reg, c.value);
        // A delay of 3 ticks gives 231 frames, which is 462 samples. A delay of 0 gives no frames,
        // so the next command is written before any sound is rendered and both take effect at the
        // same sample.
        const std::size_t frames = c.delay * 77u;
        out.resize(out.size() + 2 * frames);
        // The write position is computed after the resize, since growing the vector may move its
        // storage. Taking 2 * frames off the new size gives the start of the part just added, so
        // each stretch follows the one before without a gap.
        if (frames > 0) chip.render(out.data() + out.size() - 2 * frames, static_cast<int>(frames), 1.0f);
    }
    return out;
}

// Builds the key under which the table stores a grid point: feedback 7, level 24 and waveform 2
// give "fb7_tl24_ws2". Numbers aren't padded, and a change to this format must be made in the
// table keys too, or each lookup of a tone fails.
std::string toneName(int feedback, int tl, int ws) {
    return "fb" + std::to_string(feedback) + "_tl" + std::to_string(tl) + "_ws" + std::to_string(ws);
}

// Holds 162 entries: one for each of the 8 * 5 * 4 = 160 grid points and two for the tunes. Twelve
// of the grid points stand in the group at the end instead of in grid order, so look there before
// adding one that seems absent.
const std::map<std::string, std::string>& expectedDigests() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. A key listed twice would raise no error: the map keeps the first entry and
    // drops the second, so replace a digest in place instead of appending a new line.
    static const std::map<std::string, std::string> digests = {
        // The sound of these streams is unchanged from the synthesiser that used the C library's sine
        // and power functions, where that output was the same on every system it was checked on.
        {"fb0_tl0_ws0", "695e986e488126367c04136ebab157d83e793a26b00431179a008bff6a6d058b"},
        {"fb0_tl0_ws1", "d7158d8d9c9c99c7c5962ffd743a465a253aa6dacd232f6e9d44bb5da085c8c4"},
        {"fb0_tl0_ws2", "6da527c25ebcb75c6a466d0da1ebf5f24ee371524a36873628fa556d3729187c"},
        {"fb0_tl0_ws3", "6a878a19c841e89252bb44c2de330483fbe46820fb88a905ad19541679aad78d"},
        {"fb0_tl12_ws0", "b92fbf74acb8421ec7a8680e92ab3812125ef4ce949464bb0bbf4ce32b33cdbd"},
        {"fb0_tl12_ws1", "7a897a687919e3aa62c683e2357c51e11a788f847183a4581d7103e6ad9a7152"},
        {"fb0_tl12_ws2", "a96b1ffa0e57d6d15021e399124166e01a25a5c9f8b0fdd2bfe40cd0053a77f3"},
        {"fb0_tl12_ws3", "3fed38d192d09b98d7d958db7d39ce7bc5f1231f33d175bf73d7647ef9157223"},
        {"fb0_tl24_ws0", "3e66b5888028718791b0c5c30e4b51d94eb4a3cb5537073fef6e08872877b237"},
        {"fb0_tl24_ws1", "0ed428b6f8709120cee26337c3e93e88d1c9fabefbd0f047a40876539d087478"},
        {"fb0_tl24_ws2", "d09839968359ea2d6c44fd6913c3be9b2475cf77a05c02e0a80e191dc20a41b6"},
        {"fb0_tl24_ws3", "51be96f52e78743e816937a18a0d7190816fcd8aca7b594a92cae6c29a3871b8"},
        {"fb0_tl40_ws0", "00ebb4e8989dbacb770d6ef7c0b2f62974037287038544c5d9fe0beffa8871bc"},
        {"fb0_tl40_ws1", "31ff4528f5f993832d33fde8b77f5cb779700a567c924731494630e13369bc79"},
        {"fb0_tl40_ws2", "e14a81e8aa35a68d65543c24cef3cff4a7262059564bb3f750fc3e0c9f451ce2"},
        {"fb0_tl40_ws3", "73af3d73d5a9ef9ac1da78d5b6702e875eca9eb41ed5e82b4a1971483b867c76"},
        {"fb0_tl63_ws0", "496813f660c87622ada19eaad1903a9550f2b0b78efdeafd75ea24eddf1b5198"},
        {"fb0_tl63_ws1", "53dc9c809d0a22149c9fbc83440fe481c579a7925e39fb7f2ffcad66e40bdd54"},
        {"fb0_tl63_ws2", "d17af01ab9694bf211a2293dacad8a1562474f80e40b4d6e0f1f060c2dfdef52"},
        {"fb0_tl63_ws3", "749cba189f6fb91cdf04c8d0ce076fa457a6daf79a9be5a9d981caacfe9c3550"},
        {"fb1_tl0_ws0", "d9206fd449eb03715cb90ffb2594da0fc0a6be2e87ed4392f5ebefca9bcdfeac"},
        {"fb1_tl0_ws1", "3f74a21e1efefc82df5f86a4f884efe17915193820b01a24296dd3fc16db8fb5"},
        {"fb1_tl0_ws2", "b316e70382f01e071bbc20889693e1a50a7d0f78e4beabdc811f3a5859ccf048"},
        {"fb1_tl0_ws3", "08ce716593f31573b602a677f8798f02e20e00d9d43d7595db009541aac6a6ef"},
        {"fb1_tl12_ws0", "ee2671404a031eaacca2d8badb4506a05f1cd3d4cfa20a347ce4970a4bfaca05"},
        {"fb1_tl12_ws1", "ab0172e643a85078fbc17c8cb6e1c267a829f9779a668fbef3c8e3f88f9dabf8"},
        {"fb1_tl12_ws2", "7016fccdb25e67c2bfd03baabac9f1c80a4776d4b3a320ed12d002eb29e1c589"},
        {"fb1_tl12_ws3", "d81b70cde417abb103e200ef41051de1b22c1e0efd794061cb0206d830a9602e"},
        {"fb1_tl24_ws0", "8ca3a62e71fb0ac02abd0541b27e4ca73823a9883abd176711d68b4916b1e339"},
        {"fb1_tl24_ws1", "cf2089ae8025e1b10cfecdf7049bba44cb418249daf4288a88977e9c46f74e5e"},
        {"fb1_tl24_ws2", "4afd911c07b57dbe895556a2c8f1b4a22805dfcca4c0776a7d6df8129d7cae23"},
        {"fb1_tl24_ws3", "b585a208e0a98026b425e0c6d686ecc5fc9c0f48aba263fc6d602660f59eae57"},
        {"fb1_tl40_ws0", "9f800e5117a2bd9cba3ed60469f14dee5cad2d26f878a0ce9f878b849037fc4c"},
        {"fb1_tl40_ws1", "13a0f7facca7b534afe4d2e925b59069907edfbbb6f66ffe5486007543d34fdc"},
        {"fb1_tl40_ws2", "59fd49e95097b4e04213f5e3baf9707d9306f5e4f18003f73de1e051009095f1"},
        {"fb1_tl40_ws3", "d37fee194d816fb03dee9dcc7c4e072d0421b55f8ae565c042ae3ec215eacd0f"},
        {"fb1_tl63_ws0", "5399bf6d2ecb19b5163b7f44385c83c0f9450d94832517d1c1e38ffcb6349a3c"},
        {"fb1_tl63_ws1", "28916554a53617c90cd229e17be204e979accd664cb46728cf41db4bc0f8ae71"},
        {"fb1_tl63_ws2", "ef41aaf875a60f3a10c77cccf787855a466f0678a5d1fdd26aeaa7ec25d6503a"},
        {"fb1_tl63_ws3", "2bc50007996749e09a8d81e68ec9f5ba9d45a11cff8f1a1861dc8f30422e3b0c"},
        {"fb2_tl0_ws0", "69e711e2896ba1097e5ce7df86715dc98720148be948478be42d6d3282afa334"},
        {"fb2_tl0_ws1", "f3dc82ed927fde37e2ec9ce57525541647b18c848891ecf5ebf98707eb3c076f"},
        {"fb2_tl0_ws2", "648040a2df219faaea6d569d8c15abe2579e3233c2e26c4aeabbe2335ff95d5e"},
        {"fb2_tl0_ws3", "87a18c71cfdb3443f5970bbf8f91dc97d7aa571df95cf1b98f61ba5b650c79f2"},
        {"fb2_tl12_ws0", "0bfc2be8cfb2eca0665e9cb7781e6a32326c42d52143f79430039325d60bf67e"},
        {"fb2_tl12_ws1", "0800df5024d490570714dfcf77fb31a587e7ef413d861797817f95f72db344d4"},
        {"fb2_tl12_ws2", "1be33a04dedc13cec62912c8013735c85b3d93cac7da5df6b4682cb7722921e6"},
        {"fb2_tl12_ws3", "2b6529c2e5135149ac914cf6d14a679a87530d6deff6ab8cd2b3c84f1dd229b3"},
        {"fb2_tl24_ws0", "e0bc09e1c9b9099f9359ddd35baf4a95f506820e7d0473a169b5af90f024a6ec"},
        {"fb2_tl24_ws1", "63aadeebaba91c88c88d215d9c59093dba3542692f3658c46cc3c401c0ed3dd8"},
        {"fb2_tl24_ws2", "d4dfdbaeda35d10ca0a8074208f1c1d0c2fb43d03011cd8ef6c8e02abc213f04"},
        {"fb2_tl24_ws3", "7d9e0d6ea5dc0de63ff78519e48214dd6a680ec3f21c3a42dc82e785f1cd342d"},
        {"fb2_tl40_ws0", "fcdd037c4a2ce2cd7ccce95269b0b82546fe4dc5fc3e32910ab487ded5ca61e1"},
        {"fb2_tl40_ws1", "b20ab70df17bd860a4f058fb995f4798963e15bf941ba8f096ae1ba4749c3e97"},
        {"fb2_tl40_ws2", "7eff1bf301b00d4b2d0626c6ca36cf5258b05756e08b5a4598326201ac998e78"},
        {"fb2_tl40_ws3", "7986702837131e35f55763ff186e7ab320262e666c8928b51d424311458d9cc9"},
        {"fb2_tl63_ws0", "f6bfdb33a382f5de79364fbea37b7d93892d74d7163cfb4ed0d854549326fdc5"},
        {"fb2_tl63_ws1", "4cf0b5ea3b38ec2fdd406a8ccfef6a78022b067928c9569d3ffed5a580ecf328"},
        {"fb2_tl63_ws2", "e601bbd725d70f76eeb7ee268d3a46a002a9317c52914f6d8d4b418b27f73021"},
        {"fb2_tl63_ws3", "23946ac7b4a43632f5accd4fcd4cac8ca838c649bbb41c95e5cdda4c63537446"},
        {"fb3_tl0_ws0", "ed0f492595c89315e61209320285af13aeede1b1ae31cd5c757d783cb6449116"},
        {"fb3_tl0_ws1", "334fe7ab8e0d785ce3bd285a91234e06798a101907281844cbbe77049455e24e"},
        {"fb3_tl0_ws2", "816a38bc9b7bb6ca26a6bd46059184e986bfc4c354700226ffc9cfac26ce5850"},
        {"fb3_tl0_ws3", "95a87ee55ada472bc7991e0b22af7629dcd03d2c1daa9328c6432ca738a290fe"},
        {"fb3_tl12_ws0", "ce921ac8cd1be8f1d78586d95b73d8d905def94ddd6109d59dc88b15311d343d"},
        {"fb3_tl12_ws1", "fd66b3e407d189e2089505d299ac8ca18aaa5b5ade58de0220f9fe8679ce1a4b"},
        {"fb3_tl12_ws2", "7d5d786af225cbe977024beef0b2868d00ab14a523890e6e287cc5c4321d4c23"},
        {"fb3_tl12_ws3", "6f26093a4e018d0b9fa644be69d2ac8172341cfc1b6ff3add5b07423ce05b862"},
        {"fb3_tl24_ws0", "6852489eec9ed55866f7c147605c4d134bb0ad789b31797a1b562ec2794043d3"},
        {"fb3_tl24_ws1", "414fef82e05c213bf529f05a0b74281adda6508005817a567985ee6210c32d4a"},
        {"fb3_tl24_ws2", "19654a6e520eaa2d5806b68ceecdc9086e6960f9f54fa7758b984e8f8becce9c"},
        {"fb3_tl24_ws3", "cf418a99daacbf0e3f459eab61656b9452b2ad79ad734ba830a15a373cc5e63a"},
        {"fb3_tl40_ws0", "20d693938ca80e01cdf48764a0ae17261e3a973d1ca0e71d52d19c16719bae88"},
        {"fb3_tl40_ws1", "3b09630705332b5285964c209bb16ad2eafafb39d00fcde73e515308ed7473ed"},
        {"fb3_tl40_ws2", "411d2b1cad8c5036ffa406e92f5eac1ce1d8d3ef51d11dbd18f5db527c658b2f"},
        {"fb3_tl40_ws3", "3578057e2871cdaf13c6c8c7d7371e233e6d08b4aa6e4a570fea5946097b180d"},
        {"fb3_tl63_ws0", "17e29529303c07365a692a384bf65220f7a0b0c0beedf4244e321babd44a9226"},
        {"fb3_tl63_ws1", "57979c59001702e3876cf8b99e027c3bf175fd1c3be041120b8595feba850e56"},
        {"fb3_tl63_ws2", "0cb179a2574e5a6ba1fb3ce54d78a89a349300cc1685296ba2a8299238a91e61"},
        {"fb3_tl63_ws3", "27c9fdf07325aaeb9276b05820e4dd2b4bf0774fbc1505738a56727eb7297033"},
        {"fb4_tl0_ws0", "7eaf130db57dcbda1a8b765f78f15ce12f8de5823663771a17a09178cbe9e93f"},
        {"fb4_tl0_ws1", "e251ee61f379757ece5ac145bce700d016ca3ff7816427cfbd398824116a9c21"},
        {"fb4_tl0_ws3", "209d7a493f95fc275c7ea467576376542cd9320ef7215b18cd36cdf78d5950ba"},
        {"fb4_tl12_ws0", "1191404fd3a3f15d379157a5cf574e129d6b2cb381a43c41a50e343ae0bae2a2"},
        {"fb4_tl12_ws1", "2d5bb9846705d10ffd10d811a394cd07a98772bca4fb6b11565db3d3939476ad"},
        {"fb4_tl12_ws2", "5b1d972cb5446933982404e89262f774973a286b80f93c26d62409660f3f3dbb"},
        {"fb4_tl12_ws3", "8797280c6c4e3e4b79feeccbb2695facb7c0a60916ff3e219027fea3209a0268"},
        {"fb4_tl24_ws0", "835944e332ccd4deea61f52a9203bd75c3e401df81ffe78fdb47536c932b5f67"},
        {"fb4_tl24_ws1", "9b00972a3782523de40cf784b00bcbf4c6cdcba002ed1ab8c0b275da4cdb2f61"},
        {"fb4_tl24_ws2", "003b1a43e37384e269c39a34a14e99020ac32ce29ee02f0cd0cf9e45ed68b102"},
        {"fb4_tl24_ws3", "f04aa223f46fb9f72b0388716b369487619ae0a6cce0d78bdc3a96620d7dd9e4"},
        {"fb4_tl40_ws0", "cd64ca4cc970c773bf434233f781ebbb7d5c2f4912798dba78faa4d778ed1524"},
        {"fb4_tl40_ws1", "02918947c9fbe5529ba7d0cc8d3026a147df3d2cbeb010da0bef235b05a15d33"},
        {"fb4_tl40_ws2", "9b1c654277a8ce34a52a8d56c7a46db742996855261840711c513bf111094ae2"},
        {"fb4_tl40_ws3", "a5201a70e063bc09254746d619e78e6e2e2a741e31fea59d17a4653c8196f3f2"},
        {"fb4_tl63_ws0", "96b68f75c2aabba07af44693ebdbe9efaadb6980051c7730dbed54892313aa76"},
        {"fb4_tl63_ws1", "17968de3fab6ee9ba787fe4ca0a4df029c095d433e7bb2f7c1c5a4765567f4c4"},
        {"fb4_tl63_ws2", "188e6777ae2bfc74f0f20b4fd39f1ce779576171fe4ab6e10304f1085ddc518c"},
        {"fb4_tl63_ws3", "bdf36a7aebb0b7d15928ba5ca5ded8db9fcbdf087b60d96ca3bfb16b6ee108c1"},
        {"fb5_tl0_ws1", "364daa331aed37bbc287e164609189e37571394c2b94a6ebf000a0729844030a"},
        {"fb5_tl0_ws3", "b1f4c574ea32326748b04bcabdd1134ed52fcb54721f4733bbb56485e17bd157"},
        {"fb5_tl12_ws0", "0e6f705cd373432d675bfbfc2f4321697f8a154f16870ccbcae747bb751e5c9a"},
        {"fb5_tl12_ws1", "eaa584215c48ccdcb71f7b89cb647f8767230af4c872876531b321fb734f180e"},
        {"fb5_tl12_ws2", "0d57bd468a99f9d3158c02194a1294f895d58fb048888c08ebd2fdb5443eee26"},
        {"fb5_tl12_ws3", "e25581878b8e7d183688d853813a6bc61f48ff42c874d427247a183769278357"},
        {"fb5_tl24_ws0", "6d74843d3b535ed4956cf4257814570f0a6274436d7175fd2b701a8fb7ae596a"},
        {"fb5_tl24_ws1", "b6b23417148f6da5d638884e8e479072b82e54b99df82d3f5469f9d1576e2d00"},
        {"fb5_tl24_ws2", "77f57d2d4a5418667b13f1ab87a9c73b0cff7aaaca1f6bd96e0bc0d9f7b12e08"},
        {"fb5_tl24_ws3", "5b170feac0980cd8b5eae1c6d3c493bb5b720b5b7d94b27014cebc1e83f55042"},
        {"fb5_tl40_ws0", "54185de2cb5bb8eb11e2f90fc19ff02f52c5b70d63110a351e8779f35a0d1bca"},
        {"fb5_tl40_ws1", "737d871116949657f11e038bc93b2be05aab0279c5517677018231ec2beaf787"},
        {"fb5_tl40_ws2", "f7593948670052c39ab47e651bb4cfdb597d9238348cb5eb78a175e56b7775be"},
        {"fb5_tl40_ws3", "70d8a39b456decd6998c79043abd20363f1e8dd56e501cacced38c74a2baca5f"},
        {"fb5_tl63_ws0", "19bc795686b54211e408d227e28d584dd201b5eff82e3c92ffe53b5aa1b38d15"},
        {"fb5_tl63_ws1", "e5d752c0d7eca553d5be19be3dd5ece69e20f37473ac7402e9b946ecaa0028ad"},
        {"fb5_tl63_ws2", "fd0e1a65e32bf68c7aea894002dc17fbfb1ac16f9fb528ae16a1dc4d75d80c64"},
        {"fb5_tl63_ws3", "39a69ce2babcf4d57240a14876eda0c665a8ec41aafe0d35bb14d9804ce3a76f"},
        {"fb6_tl0_ws1", "8d7ba9497c419f917cc6f5ae746a6a8873b70798ff7ff124d205dbb4c3929df5"},
        {"fb6_tl0_ws3", "0e694a93756f79c4269832dfc62ef3405a3c7973b63e21388b4aecf8a1b39947"},
        {"fb6_tl12_ws1", "3af85d3cf3023d42f4108f0df9eb2750a3e91c416567a554b9cdc86b7904f215"},
        {"fb6_tl12_ws3", "e341c96b04b1fa5c294e4d31be114fcda6cd7ed035f563b37f05e75189b98a9a"},
        {"fb6_tl24_ws0", "57fe30b5008a8089e505fdc6ff39f6441e1b66adba6f48a48a63252f7a2cafd0"},
        {"fb6_tl24_ws1", "a12fd556dce33b5426c9cce4fd2bbbf63badb638ddc08fa50e948473e3073b1e"},
        {"fb6_tl24_ws2", "413675e1183bd0175891474ab33ef8af89fb0cf588257bd4e62e0ac24cab92f7"},
        {"fb6_tl24_ws3", "059f847d0d73f689ac9fa1c7be41f3d4b133805a6cd93abeb45799a091e2054c"},
        {"fb6_tl40_ws0", "a6e2aba6969781e6f8d270cfec2b9068b1dd1126450f4fb6173d4d90ef41bc00"},
        {"fb6_tl40_ws1", "bdb27323d03735335d24a451c1675f3ed3b667b629bff442a118904db4c23e19"},
        {"fb6_tl40_ws2", "31febceacc095cc0ee7ab1fe787197a72f4ef4952375cf59f72fe680bc5002db"},
        {"fb6_tl40_ws3", "a9fb0e34c75e0a7a379d8fc561fefd4050fa5cdaa7018c42f86caa6ff40fdaad"},
        {"fb6_tl63_ws0", "d8373f254167f8d0bb61a224db9588da8020d9ba98a3215bbc737013389f6e3b"},
        {"fb6_tl63_ws1", "999327bc6af624ff2df086a63b3371727186cf74ef27725003244194a0b5ff8e"},
        {"fb6_tl63_ws2", "52d0a13029c2357e32e5c54af41ddafb7a81093725287ab251d972d372234689"},
        {"fb6_tl63_ws3", "14f3dbcba3dd1ccbf0fb9e503a3d49ce943fa601520e93243b05d3d32689ecd6"},
        {"fb7_tl0_ws1", "f703038993b40bd534d49f26ba77d343cbdfc2545bc7cafa9339159073d66e74"},
        {"fb7_tl0_ws3", "873907645aa4d1efb4c63a069ff3427d6628289bd304a63660745ad1546a2ac7"},
        {"fb7_tl12_ws1", "8d043ba2ab2822df412a97394e4bff0036b7688bcbded7b35205bb6531378593"},
        {"fb7_tl12_ws3", "c4c5f49abc480295028f8ec0ac4e4e7ca86e2302497a96241bedf413cf46efb5"},
        {"fb7_tl24_ws0", "f2de703945f0335d00360aef29f7fa4e35b041b4a4bbb40109120533d4af1baf"},
        {"fb7_tl24_ws1", "725f4ea8d85ba1739742235b646032289aac15768df548cd3c5b09265af46f82"},
        {"fb7_tl24_ws3", "d2596599ddc249b8db8715aa6e88767db2d8c60e27261774d1782edef60cebe0"},
        {"fb7_tl40_ws0", "722602676916d1a4b0ad268bd09f31228cffe1ea5982be289d50d6dca7ee0613"},
        {"fb7_tl40_ws1", "6018d4f7be6bea50a80f7ff6c2459be8d881a9c6a49a0ff6850f4ee5ff51691e"},
        {"fb7_tl40_ws2", "cb942d006df6f6e87edcb32944ea373947359be0f3383b5afbb7500bd542b376"},
        {"fb7_tl40_ws3", "20aba1bb82f47f91d8a15535ae1fb26579b5ac07e0142951f113015a3e98eab4"},
        {"fb7_tl63_ws0", "fee692f14a84ebab9cab380f87052417b7d222cf210a58d37cced221d155bd1e"},
        {"fb7_tl63_ws1", "7e737d60b198a48c293bc7c10a37b63fa3953c82b8813cb931c7e2b2341af1e3"},
        {"fb7_tl63_ws2", "8ccf4fe2b28c89894966ced919eb9ec6b14c65a7d2023b9978ad1ee5cb319d67"},
        {"fb7_tl63_ws3", "dc5085061acefd8888fcf8b965f5cf96adc4b8e96e82ec82aaccc70195a8e6c0"},
        {"busy_melodic_2s", "60eb744c77fcc443aad818518b135e60878fb1f1353880d3df4a04415666b0f6"},
        {"busy_rhythm_2s", "040d8d5485941c5d5d3d6ef824971e4f42ff05d5c965be376c9379c049f52d36"},
        // Modulators fed back strongly (and two at the edge, with the rectified sine): here a
        // difference in the last bit of a sine grows into a different waveform, so the C library's
        // output differed between systems. These digests pin the synthesiser's own arithmetic.
        {"fb4_tl0_ws2", "bdf012af0acb0d61929c0859b3bbcddc8108b8a9c73784f242006f184f83aed0"},
        {"fb5_tl0_ws0", "bf169bd1d845dff58edb655f0af7643734b891cbd27ef9d3de67a88333140f8a"},
        {"fb5_tl0_ws2", "506482d946fbd15a04f22a0e4682ef0b569100a313a1e6d855a4eddd2b50f79f"},
        {"fb6_tl0_ws0", "587ed5607a3a1007efaa2cd5fe12c9f552daeeb3d1098d4b9203dac3bb7f0d6c"},
        {"fb6_tl0_ws2", "1fba56e305ee8d75be4bf250b68fdb80c9e458c576a69a07e4a8114c5da394dd"},
        {"fb6_tl12_ws0", "8218d5bb16631ec6190470c7592e2a53f3cee2557ac5eaa86c917517f22237b0"},
        {"fb6_tl12_ws2", "0c9d8ed4089db74427dbe96e90de28a94972710e48b736e2f9e659073bbbf0c6"},
        {"fb7_tl0_ws0", "9cc26cf8c5b2d6056e46ec5d78d161f3e03e0cea1af70983147614444250af46"},
        {"fb7_tl0_ws2", "dba70422a124cfcb6aa682b729b71d58d6994b90278907cfa97160253e52d953"},
        {"fb7_tl12_ws0", "927a59016cb24957bdf198e9bd0fd87462bdaafe9c7a601acb886f038200971f"},
        {"fb7_tl12_ws2", "823e87647550f07d338e2b21528247d60330a84764f564b63c62ccf1a216e12c"},
        {"fb7_tl24_ws2", "79021fa7e0bfb1e5e36adbada5c2b4f5e552f3072df5e963581679ab77eed358"},
    };
    return digests;
}

// Both outcomes are non-fatal, so one run of the grid reports every differing tone and not just
// the first.
void expectDigest(const std::string& name, const std::string& actual) {
    const auto& table = expectedDigests();
    const auto it = table.find(name);
    if (it == table.end()) {
        // A name without an entry counts as a failure, so a new grid point can't pass unnoticed.
        // The message carries the computed digest, which is the value the table would need for
        // that name.
        ADD_FAILURE() << "no digest for " << name << ": " << actual;
        return;
    }
    // The failure text shows the expected and the actual digest, and the name tells which grid
    // point or tune they belong to, as the loops share this one line.
    EXPECT_EQ(it->second, actual) << name;
}

} // namespace

// Checks the hash helper against published SHA-256 test values. When this passes and a rendered
// digest doesn't, the cause is more likely in the rendering or the WAV encoding than in the hash.
TEST(OplGolden, Sha256OfKnownStrings) {
    const std::string abc = "abc";
    EXPECT_EQ(romptest::sha256Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // With empty input the hash works on a block made of padding alone.
    EXPECT_EQ(romptest::sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // These 56 bytes fit in one 64-byte block, but the padding byte and the 8-byte length bring
    // them to 65, so the hash has to run a second block. The short string above never reaches that
    // path.
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(romptest::sha256Hex({reinterpret_cast<const std::uint8_t*>(two.data()), two.size()}),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(OplGolden, SingleChannelToneGrid) {
    // Feedback covers all eight values of its three-bit field and the waveform all four shapes of
    // the OPL2. Widening a range or adding a level calls for new table entries, as expectDigest
    // fails on names it can't find.
    for (int feedback = 0; feedback < 8; ++feedback)
        for (int tl : kLevels)
            for (int ws = 0; ws < 4; ++ws)
                expectDigest(toneName(feedback, tl, ws), wavDigest(renderTone(feedback, tl, ws)));
}

TEST(OplGolden, BusyTunes) {
    // The length passed to renderTune and the "2s" in the name are separate literals and have to
    // be changed together, along with the digest.
    expectDigest("busy_melodic_2s", wavDigest(renderTune(2, false)));
    expectDigest("busy_rhythm_2s", wavDigest(renderTune(2, true)));
}

// The pinned tones run on the machine's best width only. This test ties the other widths to them
// by requiring equal samples from each one the machine offers, without using any digest.
TEST(OplGolden, EveryLaneWidthRendersTheSameSamples) {
    // The single-lane run is the reference for both comparisons. The tune brings in many channels
    // and rhythm mode.
    const std::vector<std::int16_t> tune = renderTuneOnChip(romp::OplLanes::One);
    // Full feedback with the loudest modulator on a plain sine is one of the cases where a
    // last-bit difference grows into another waveform, so a small deviation in a wider lane shows
    // up here.
    const std::vector<std::int16_t> tone = renderTone(7, 0, 0, romp::OplLanes::One);
    for (romp::OplLanes lanes : {romp::OplLanes::Sse2, romp::OplLanes::Avx2}) {
        // A width the processor lacks is skipped and doesn't count as a failure. With neither
        // available, only the reference renders and the check of the default below remain.
        if (!romp::oplLanesAvailable(lanes)) continue;
        // Adds the numeric value of the width to failure messages, including those raised inside
        // renderTuneOnChip, which otherwise wouldn't tell which pass of the loop failed.
        SCOPED_TRACE(static_cast<int>(lanes));
        // Comparing inside EXPECT_TRUE reports just that the samples differ, without printing the
        // long sample vectors as EXPECT_EQ would try to.
        EXPECT_TRUE(renderTuneOnChip(lanes) == tune);
        EXPECT_TRUE(renderTone(7, 0, 0, lanes) == tone);
    }
    // A chip that was never given a width must start on the best one, the same choice that
    // renderTone makes through its default argument.
    romp::OplChip chip(kRate);
    EXPECT_EQ(chip.lanes(), romp::oplBestLanes());
}
