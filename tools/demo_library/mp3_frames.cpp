#include "tools/demo_library/mp3_frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace {

// Mono MPEG-1 Layer III at 44.1 kHz and 32 kbit/s: the smallest files that
// every player takes. The sound needs only a few bits per granule anyway.
constexpr unsigned kSampleRate = 44100;
constexpr unsigned kBitRate = 32000;
constexpr unsigned kBitRateIndex = 1;  // 32 kbit/s in the Layer III table
constexpr unsigned kSamplesPerFrame = 1152;
constexpr unsigned kBytesPerFrameTimesRate = kSamplesPerFrame / 8 * kBitRate;
constexpr std::size_t kSideInfoBytes = 17;  // the size for one channel

// Appends bits to a byte string, most significant bit first.
class TBitWriter {
  public:
    explicit TBitWriter(std::string& out) : Out_(out) {}

    void Put(unsigned value, unsigned width) {
        for (unsigned bit = width; bit-- > 0;) {
            if (Used_ == 0) Out_.push_back('\0');
            if (((value >> bit) & 1u) != 0) {
                auto byte = static_cast<unsigned char>(Out_.back());
                Out_.back() = static_cast<char>(byte | (0x80u >> Used_));
            }
            Used_ = (Used_ + 1) % 8;
        }
    }

  private:
    std::string& Out_;
    unsigned Used_ = 0;  // bits already taken in the last byte
};

// What one granule (576 samples) sounds like: one spectral line at a gain.
struct TGranuleSound {
    unsigned Line = 0;
    unsigned GlobalGain = 0;
    bool Negative = false;
};

// Spectral line n sounds as a steady sine of n * 38.28 Hz (44100 / 1152) when
// its sign stays put for even n and flips every granule for odd n: successive
// blocks overlap a quarter period apart. So the tune is written in multiples
// of 38.28 Hz, a just major scale on 306 Hz (8 = do, 9 = re, 10 = mi, 12 = so,
// 15 = ti, 16 = high do).
constexpr std::array<unsigned, 16> kTune = {8,  10, 12, 16, 12, 10, 9,  10,
                                            12, 15, 16, 18, 20, 18, 16, 12};
constexpr unsigned kGranulesPerNote = 12;  // about 0.16 s
constexpr unsigned kPeakGain = 204;        // about -9 dB below full scale
constexpr unsigned kDecayPerGranule = 1;   // 1.5 dB, a plucked string's fade

TGranuleSound SoundOfGranule(unsigned granule) {
    unsigned age = granule % kGranulesPerNote;
    TGranuleSound sound;
    sound.Line = kTune[granule / kGranulesPerNote % kTune.size()];
    sound.GlobalGain = kPeakGain - age * kDecayPerGranule;
    sound.Negative = sound.Line % 2 != 0 && age % 2 != 0;
    return sound;
}

// The granule's spectrum as Huffman table 1 codes it: the pairs of lines up to
// the sounding one, all zero but that one, whose sign bit follows its code.
struct TCodedGranule {
    unsigned BitCount = 0;
    unsigned BigValues = 0;  // pairs coded
};

void PutSpectrum(TBitWriter& out, const TGranuleSound& sound, TCodedGranule& coded) {
    auto put = [&out, &coded](unsigned code, unsigned width) {
        out.Put(code, width);
        coded.BitCount += width;
    };
    coded.BigValues = sound.Line / 2 + 1;
    for (unsigned pair = 0; pair + 1 < coded.BigValues; ++pair) put(0b1, 1);  // (0, 0)
    if (sound.Line % 2 == 0) {
        put(0b01, 2);  // (1, 0)
    } else {
        put(0b001, 3);  // (0, 1)
    }
    put(sound.Negative ? 1u : 0u, 1);
}

void PutGranuleSideInfo(TBitWriter& out, const TCodedGranule& coded, unsigned globalGain) {
    out.Put(coded.BitCount, 12);  // part2_3_length: no scale factors, only spectrum
    out.Put(coded.BigValues, 9);
    out.Put(globalGain, 8);
    out.Put(0, 4);  // scalefac_compress: scale factors take no bits
    out.Put(0, 1);  // window_switching_flag: long blocks
    out.Put(1, 5);  // table_select of region 0: table 1, values 0 and 1
    out.Put(0, 5);  // regions 1 and 2 hold no lines
    out.Put(0, 5);
    out.Put(15, 4);  // region0_count: region 0 reaches line 162
    out.Put(0, 3);   // region1_count
    out.Put(0, 1);   // preflag
    out.Put(0, 1);   // scalefac_scale
    out.Put(0, 1);   // count1table_select
}

std::string FrameHeader(bool padded) {
    std::string header(4, '\0');
    header[0] = static_cast<char>(0xFF);  // sync word ...
    header[1] = static_cast<char>(0xFB);  // ... MPEG-1, Layer III, no CRC
    header[2] = static_cast<char>(kBitRateIndex << 4 | (padded ? 0x02u : 0u));  // 44.1 kHz
    header[3] = static_cast<char>(0xC4);  // single channel, original
    return header;
}

std::string MakeFrame(unsigned firstGranule, bool padded) {
    std::string frame = FrameHeader(padded);
    std::size_t frameBytes = kBytesPerFrameTimesRate / kSampleRate + (padded ? 1 : 0);

    std::array<TCodedGranule, 2> granules;
    std::string mainData;
    TBitWriter mainBits(mainData);
    for (unsigned g = 0; g < granules.size(); ++g) {
        PutSpectrum(mainBits, SoundOfGranule(firstGranule + g), granules[g]);
    }

    std::string sideInfo;
    TBitWriter side(sideInfo);
    side.Put(0, 9);  // main_data_begin: no bit reservoir, each frame stands alone
    side.Put(0, 5);  // private bits
    side.Put(0, 4);  // scfsi
    for (unsigned g = 0; g < granules.size(); ++g) {
        PutGranuleSideInfo(side, granules[g], SoundOfGranule(firstGranule + g).GlobalGain);
    }
    if (sideInfo.size() != kSideInfoBytes) throw std::logic_error("MP3 side info size");

    frame += sideInfo;
    frame += mainData;
    if (frame.size() > frameBytes) throw std::logic_error("MP3 main data too long");
    frame.resize(frameBytes, '\0');  // the rest is ancillary data
    return frame;
}

}  // namespace

std::string MakeMp3Frames(double seconds) {
    double wanted = seconds * kSampleRate / kSamplesPerFrame;
    unsigned frameCount = wanted >= 1.0 ? static_cast<unsigned>(std::lround(wanted)) : 1u;

    std::string out;
    // 32 kbit/s is 104.49 bytes a frame: a padding byte now and then keeps the
    // stream on its nominal bit rate, as the players' duration estimate expects.
    unsigned remainder = 0;
    for (unsigned frame = 0; frame < frameCount; ++frame) {
        remainder += kBytesPerFrameTimesRate % kSampleRate;
        bool padded = remainder >= kSampleRate;
        if (padded) remainder -= kSampleRate;
        out += MakeFrame(frame * 2, padded);
    }
    return out;
}

std::string MakeId3v1Tag(const std::string& title, const std::string& artist,
                         const std::string& album, const std::string& year,
                         const std::string& comment, unsigned char genre) {
    std::string tag = "TAG";
    auto field = [&tag](const std::string& text, std::size_t width) {
        std::string cut = text.substr(0, std::min(text.size(), width));
        cut.resize(width, '\0');
        tag += cut;
    };
    field(title, 30);
    field(artist, 30);
    field(album, 30);
    field(year, 4);
    field(comment, 30);
    tag += static_cast<char>(genre);
    return tag;
}
