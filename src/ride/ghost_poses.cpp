/*
 * Keeps the poses of a recorded ride in one flat array and moves them to and from a binary file.
 * Each step holds the same run of entries, stride() long, so entry e of step n sits at n *
 * stride() + e. Save and Load mirror each other field by field: head, tracks, step count, still
 * flags, the still entries once, then the moving ones step by step. A change to one side needs the
 * same change in the other. Numbers are written as they lie in memory, so the byte order is the
 * machine's own.
 */
#include "ride/ghost_poses.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Eight characters without a closing zero, so they are written and compared by sizeof. Load
// refuses a file that starts otherwise.
constexpr char kMagic[8] = {'M', 'B', 'G', 'H', 'O', 'S', 'T', '1'};
constexpr std::uint32_t kMaxPath = 256;
constexpr std::size_t kMaxFileBytes = 64u << 20;
// Three for the position and four for the rotation; the writer, the reader and Load's size check
// all count on it.
constexpr std::size_t kPoseFloats = 7;

class Writer {
 public:
  // Copies raw bytes, so T must be a plain value of fixed width; callers cast sizes and long
  // first. Poses take the overload below, which writes float by float and so leaves the struct's
  // own layout out of the file.
  template <class T>
  void Put(const T& value) {
    const auto* bytes = reinterpret_cast<const char*>(&value);
    out.append(bytes, sizeof(T));
  }
  void Put(const GhostPose& p) {
    const float f[kPoseFloats] = {p.position.x, p.position.y, p.position.z, p.rotation.w,
                                  p.rotation.x, p.rotation.y, p.rotation.z};
    for (float v : f) Put(v);
  }
  std::string out;
};

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}
  template <class T>
  bool Get(T& value) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ plus a huge length
    // could.
    if (text_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&value, text_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Get(std::string& value, std::size_t length) {
    if (text_.size() - at_ < length) return false;
    value.assign(text_.data() + at_, length);
    at_ += length;
    return true;
  }
  // A pose whose numbers are finite and whose rotation is a turn.
  bool Get(GhostPose& p) {
    float f[kPoseFloats];
    for (float& v : f)
      if (!Get(v) || !std::isfinite(v)) return false;
    p.position = engine::Vec3(f[0], f[1], f[2]);
    engine::Quat q(f[3], f[4], f[5], f[6]);
    // Allows 1 % for rounding; a quaternion further from unit length is refused, not normalized.
    if (std::fabs(glm::length(q) - 1.0f) > 0.01f) return false;
    p.rotation = q;
    return true;
  }
  std::size_t left() const { return text_.size() - at_; }

 private:
  // Only a reference: the text must outlive the reader.
  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

std::size_t GhostPoses::stride() const {
  std::size_t n = 0;
  // Each track takes one entry besides its nodes: tracks with 3 and 0 nodes give 4 + 1 = 5.
  for (const Track& t : tracks) n += 1 + static_cast<std::size_t>(t.nodes);
  return n;
}

std::size_t GhostPoses::steps() const {
  const std::size_t s = stride();
  // No tracks means no steps, which also avoids dividing by zero. An incomplete last step is not
  // counted.
  return s ? poses.size() / s : 0;
}

std::span<const GhostPose> GhostPoses::Step(std::size_t index) const {
  const std::size_t s = stride();
  if (index >= steps()) return {};
  // A view into poses, valid until that vector changes. With a stride of 5, step 2 covers poses 10
  // to 14.
  return std::span<const GhostPose>(poses).subspan(index * s, s);
}

// An entry that never moves in the whole ride (most of a bike's nodes) is written once.
bool GhostPoses::Save(const std::string& file, std::string& error) const {
  const std::size_t s = stride(), count = steps();
  // The comma sets the error text and then returns false; the other failures here do the same.
  if (s == 0 || count == 0) return error = "there are no poses to keep", false;
  // Bytes rather than bool, because vector<bool> has no data() to write out. With a single step
  // every entry stays still.
  std::vector<std::uint8_t> still(s, 1);
  for (std::size_t step = 1; step < count; ++step)
    for (std::size_t e = 0; e < s; ++e)
      if (still[e] && !(poses[step * s + e] == poses[e])) still[e] = 0;
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  w.Put(fixedStep);
  w.Put(static_cast<std::int64_t>(clockOffset));
  w.Put(levelStamp);
  w.Put(static_cast<std::uint32_t>(tracks.size()));
  for (const Track& t : tracks) {
    w.Put(static_cast<std::uint32_t>(t.model.size()));
    w.out += t.model;
    w.Put(static_cast<std::uint32_t>(t.nodes));
  }
  w.Put(static_cast<std::uint64_t>(count));
  w.out.append(reinterpret_cast<const char*>(still.data()), still.size());
  for (std::size_t e = 0; e < s; ++e)
    if (still[e]) w.Put(poses[e]);
  for (std::size_t step = 0; step < count; ++step)
    for (std::size_t e = 0; e < s; ++e)
      if (!still[e]) w.Put(poses[step * s + e]);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return error = "cannot write " + file, false;
  out.write(w.out.data(), static_cast<std::streamsize>(w.out.size()));
  // Closed before the test, so a failure in the last flush is reported too.
  out.close();
  if (!out) return error = "writing " + file + " failed", false;
  return true;
}

bool GhostPoses::Load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = "cannot open " + file, false;
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which becomes 0 here. The limit below is tested before any memory
  // is taken for the text.
  const auto size = static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0));
  if (size > kMaxFileBytes) return error = file + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MB", false;
  in.seekg(0);
  std::string text(size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (!in) return error = "cannot read " + file, false;
  auto bad = [&](const std::string& what) { return error = file + ": " + what, false; };

  Reader r(text);
  std::string magic;
  if (!r.Get(magic, sizeof kMagic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
    return bad("not a ghost pose file of this version");
  // Everything is read into a separate object, so a refused file leaves this one unchanged.
  GhostPoses got;
  std::int64_t offset = 0;
  std::uint32_t trackCount = 0;
  // Written as a negated range so that NaN is refused as well.
  if (!r.Get(got.fixedStep) || !(got.fixedStep > 0.0f && got.fixedStep < 1.0f)) return bad("field 'fixedStep' is out of range");
  // Tested at 64 bits, before the cast to long, which has only 32 on some platforms.
  if (!r.Get(offset) || offset < -static_cast<std::int64_t>(kMaxSteps) || offset > static_cast<std::int64_t>(kMaxSteps))
    return bad("field 'clockOffset' is out of range");
  got.clockOffset = static_cast<long>(offset);
  if (!r.Get(got.levelStamp)) return bad("the file ends early");
  if (!r.Get(trackCount) || trackCount == 0 || trackCount > kMaxTracks) return bad("field 'tracks' is out of range");
  for (std::uint32_t i = 0; i < trackCount; ++i) {
    const std::string where = "tracks[" + std::to_string(i) + "]";
    Track t;
    std::uint32_t length = 0, nodes = 0;
    if (!r.Get(length) || length == 0 || length > kMaxPath || !r.Get(t.model, length) ||
        t.model.find('\0') != std::string::npos)
      return bad(where + ": field 'model' is missing or too long");
    if (!r.Get(nodes) || nodes > static_cast<std::uint32_t>(kMaxNodes)) return bad(where + ": field 'nodes' is out of range");
    t.nodes = static_cast<int>(nodes);
    got.tracks.push_back(std::move(t));
  }
  std::uint64_t count = 0;
  if (!r.Get(count) || count == 0 || count > kMaxSteps) return bad("field 'steps' is out of range");
  const std::size_t s = got.stride();
  std::string still;
  if (!r.Get(still, s)) return bad("the file ends early");
  std::size_t moving = 0, kept = 0;
  for (char c : still) {
    if (c != 0 && c != 1) return bad("field 'still' holds something else than 0 and 1");
    (c ? kept : moving) += 1;
  }
  // With 3 still entries, 2 moving ones and 100 steps, (3 + 200) * 7 * 4 = 5684 bytes must be
  // left. Trailing bytes are refused too, and the reads below can then fail only on bad numbers.
  if (r.left() != (kept + moving * count) * kPoseFloats * sizeof(float))
    return bad("its size does not match its steps (" + std::to_string(count) + ") and entries");
  got.poses.resize(s * count);
  // Still entries are read straight into step 0, from where the loop below copies them to the
  // other steps.
  for (std::size_t e = 0; e < s; ++e)
    if (still[e] && !r.Get(got.poses[e])) return bad("entry " + std::to_string(e) + " is not a placement");
  for (std::size_t step = 0; step < count; ++step)
    for (std::size_t e = 0; e < s; ++e) {
      GhostPose& p = got.poses[step * s + e];
      if (still[e]) {
        p = got.poses[e];
      } else if (!r.Get(p)) {
        return bad("step " + std::to_string(step) + ", entry " + std::to_string(e) + " is not a placement");
      }
    }
  *this = std::move(got);
  return true;
}
