#include "view/Outer_Faces.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <utility>

#include "base/Parallel.hpp"

namespace a2m {

namespace {

using Key = std::array<std::int32_t, 4>;
constexpr std::uint32_t no_face = std::numeric_limits<std::uint32_t>::max();

// A face: its node numbers sorted, its code and its hash.
struct Entry {
    Key key;
    std::uint32_t code;
    std::uint32_t hash;
};

bool same(const Key& a, const Key& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

Key face_key(const std::int32_t* n, std::uint32_t face) {
    const int* at = hexahedron_faces[face];
    Key key{n[at[0]], n[at[1]], n[at[2]], n[at[3]]};
    // Four values sorted by a fixed network of five exchanges, each a
    // minimum and a maximum (no branch to mispredict).
    auto order = [&](std::size_t i, std::size_t j) {
        const std::int32_t low = std::min(key[i], key[j]), high = std::max(key[i], key[j]);
        key[i] = low, key[j] = high;
    };
    order(0, 1), order(2, 3), order(0, 2), order(1, 3), order(1, 2);
    return key;
}

std::uint32_t hash_of(const Key& key) {
    auto pair = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 | static_cast<std::uint32_t>(b);
    };
    std::uint64_t h =
        pair(key[0], key[1]) * 0x9E3779B97F4A7C15u ^ std::rotl(pair(key[2], key[3]) * 0xC2B2AE3D27D4EB4Fu, 31);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

bool is_complete(const std::int32_t* n, std::size_t node_count) {
    for (int k = 0; k < 8; ++k)
        if (n[k] < 1 || static_cast<std::size_t>(n[k]) > node_count) return false;
    return true;
}

// Faces met an odd number of times: a face put in that is there already
// leaves. Open addressing with linear probing, taken out by shifting the
// faces after it back.
class Odd_Faces {
public:
    void toggle(const Entry& entry) {
        if ((live_ + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = entry.hash & mask;
        while (slots_[i].code != no_face) {
            if (slots_[i].hash == entry.hash && same(slots_[i].key, entry.key)) {
                erase(i);
                return;
            }
            i = (i + 1) & mask;
        }
        slots_[i] = entry;
        ++live_;
    }
    std::size_t room() const { return slots_.size(); }
    template <class Each>
    void for_each(const Each& each) const {
        for (const Entry& e : slots_)
            if (e.code != no_face) each(e);
    }

private:
    void grow() {
        std::vector<Entry> old(std::max<std::size_t>(16, slots_.size() * 2), Entry{{}, no_face, 0});
        old.swap(slots_);
        live_ = 0;
        for (const Entry& e : old)
            if (e.code != no_face) toggle(e);
    }
    void erase(std::size_t i) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (slots_[j].code == no_face) break;
            const std::size_t home = slots_[j].hash & mask;
            // The face at j may move to i unless its home lies cyclically
            // in (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].code = no_face;
        --live_;
    }
    std::vector<Entry> slots_;
    std::size_t live_ = 0;
};

// The faces of one worker's share of a stretch met an odd number of times
// there: open addressing over the share's faces, each slot a face's hash
// and its place in the share (element * 6 + face) with a bit for a face met
// an even number of times. Small enough to stay in the processor's cache;
// emptied for every share.
class Share_Faces {
public:
    void start(std::size_t faces) {
        const std::size_t size = std::bit_ceil(std::max<std::size_t>(64, faces * 2));
        slots_.assign(size, Slot{0, empty});
        keys_.resize(faces);
    }
    void add(std::uint32_t place, const Key& key, std::uint32_t hash) {
        keys_[place] = key;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.place == empty) {
                slot = Slot{hash, place};
                return;
            }
            if (slot.hash == hash && same(keys_[slot.place & ~even], key)) {
                slot.place ^= even;
                return;
            }
        }
    }
    template <class Each>
    void for_each_odd(std::size_t first_element, const Each& each) const {
        for (const Slot& slot : slots_)
            if (slot.place != empty && !(slot.place & even))
                each(Entry{keys_[slot.place], static_cast<std::uint32_t>(first_element * 6 + slot.place), slot.hash});
    }

private:
    static constexpr std::uint32_t even = 1u << 31;
    static constexpr std::uint32_t empty = no_face;
    struct Slot {
        std::uint32_t hash, place;
    };
    std::vector<Slot> slots_;
    std::vector<Key> keys_;
};

// Elements read at once by the search: their faces left by the shares wait
// for the tables (24 bytes each, six an element at most).
constexpr std::size_t search_stretch = std::size_t{1} << 17;

// Elements of a share whose faces one Share_Faces takes.
constexpr std::size_t share_piece = 4096;

constexpr unsigned shard_bits = 6;
constexpr unsigned shards = 1u << shard_bits;

// Node numbers [low, high) whose faces (by their smallest node number) a
// pass takes; `limit` the room for faces its tables may take.
struct Node_Range {
    std::int64_t low, high;
    std::size_t limit;
};

// One pass: the faces of the range met an odd number of times, or false
// when its tables came to take more room than the range's limit.
bool odd_faces_of(const Mesh_Records& records, const Node_Range& range, const Element_Share_Work& see_element,
                  std::vector<Entry>& found) {
    const std::size_t node_count = records.node_count();
    std::vector<Odd_Faces> tables(shards);
    // Each worker's faces of the stretch, by shard: those met an odd number
    // of times in the worker's share (a table small enough to stay in the
    // processor's cache takes out the faces that two elements of the share
    // have, most of them in a mesh numbered in order).
    std::vector<std::vector<std::vector<Entry>>> met(stream_workers(), std::vector<std::vector<Entry>>(shards));
    std::vector<Share_Faces> in_share(stream_workers());
    bool over = false;
    stream_elements(
        records,
        [&](unsigned worker, const Element_Stretch& share) {
            if (see_element) see_element(worker, share);
            if (over) return;
            Share_Faces& local = in_share[worker];
            auto& mine = met[worker];
            for (std::size_t from = 0; from < share.count; from += share_piece) {
                const std::size_t to = std::min(share.count, from + share_piece);
                local.start((to - from) * 6);
                for (std::size_t i = from; i < to; ++i) {
                    const std::int32_t* n = share.nodes + i * 8;
                    if (!is_complete(n, node_count)) continue;
                    for (std::uint32_t f = 0; f < 6; ++f) {
                        const Key key = face_key(n, f);
                        if (key[0] < range.low || key[0] >= range.high) continue;
                        local.add(static_cast<std::uint32_t>((i - from) * 6 + f), key, hash_of(key));
                    }
                }
                local.for_each_odd(share.first + from,
                                   [&](const Entry& e) { mine[e.hash >> (32 - shard_bits)].push_back(e); });
            }
        },
        [&](const Element_Stretch&) {
            if (over) return static_cast<bool>(see_element);
            std::size_t entries = 0;
            for (const auto& worker : met)
                for (const auto& list : worker) entries += list.size();
            const auto parts = static_cast<unsigned>(
                std::clamp<std::size_t>(entries / 4096, 1, std::min(shards, parallel::worker_count())));
            parallel::run(parts, [&](unsigned part) {
                for (unsigned s = part; s < shards; s += parts)
                    for (auto& worker : met) {
                        for (const Entry& e : worker[s]) tables[s].toggle(e);
                        worker[s].clear();
                    }
            });
            std::size_t room = 0;
            for (const auto& t : tables) room += t.room();
            if (room > range.limit) {
                over = true;
                std::vector<Odd_Faces>().swap(tables);
                std::vector<std::vector<std::vector<Entry>>>().swap(met);
                std::vector<Share_Faces>().swap(in_share);
                return static_cast<bool>(see_element);
            }
            return true;
        },
        search_stretch);
    if (over) return false;
    for (const auto& t : tables) t.for_each([&](const Entry& e) { found.push_back(e); });
    return true;
}

}  // namespace

std::vector<Outer_Face> find_outer_faces(const Mesh_Records& records, const Element_Share_Work& see_element,
                                         std::size_t held_faces) {
    const std::size_t node_count = records.node_count();
    if (records.nodes_per_element() != 8 || node_count == 0) {
        if (see_element) stream_elements(records, see_element);
        return {};
    }

    // Pass 1, once per range: the faces met an odd number of times. A
    // range whose faces do not fit is taken again in four.
    std::vector<Entry> odd;
    std::vector<Node_Range> ranges{{1, static_cast<std::int64_t>(node_count) + 1, held_faces}};
    bool first_pass = true;
    while (!ranges.empty()) {
        const Node_Range range = ranges.front();
        ranges.erase(ranges.begin());
        const bool fits = odd_faces_of(records, range, first_pass ? see_element : Element_Share_Work{}, odd);
        first_pass = false;
        if (fits) continue;
        const std::int64_t width = range.high - range.low;
        if (width == 1) {
            // One node's faces: they are held whatever their number.
            ranges.insert(ranges.begin(), {range.low, range.high, std::numeric_limits<std::size_t>::max()});
            continue;
        }
        const std::int64_t pieces = std::min<std::int64_t>(4, width);
        std::vector<Node_Range> split;
        for (std::int64_t k = 0; k < pieces; ++k)
            split.push_back({range.low + width * k / pieces, range.low + width * (k + 1) / pieces, range.limit});
        ranges.insert(ranges.begin(), split.begin(), split.end());
    }
    if (odd.empty()) return {};

    // Pass 2: a face met an odd number of times is outer when no other
    // element has it (not when three have). The faces looked up by their
    // hash, compared first.
    const std::size_t count = odd.size();
    const std::size_t capacity = std::bit_ceil(count * 2);
    const std::size_t mask = capacity - 1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slot(capacity, {no_face, 0});  // face, hash
    for (std::size_t c = 0; c < count; ++c) {
        std::size_t i = odd[c].hash & mask;
        while (slot[i].first != no_face) i = (i + 1) & mask;
        slot[i] = {static_cast<std::uint32_t>(c), odd[c].hash};
    }
    // The nodes of those faces: a face with another node is none of them.
    std::vector<std::uint64_t> marked((node_count + 64) / 64, 0);
    for (const Entry& e : odd)
        for (std::int32_t node : e.key) marked[static_cast<std::size_t>(node) / 64] |= std::uint64_t{1} << (node % 64);
    auto is_marked = [&](std::int32_t node) { return (marked[static_cast<std::size_t>(node) / 64] >> (node % 64)) & 1; };
    std::vector<std::atomic<std::uint8_t>> shared(count);
    std::vector<Outer_Face> faces(count);
    stream_elements(records, [&](unsigned, const Element_Stretch& share) {
        for (std::size_t i = 0; i < share.count; ++i) {
            const std::int32_t* n = share.nodes + i * 8;
            if (!is_complete(n, node_count)) continue;
            for (std::uint32_t f = 0; f < 6; ++f) {
                const int* at = hexahedron_faces[f];
                if (!is_marked(n[at[0]]) || !is_marked(n[at[1]]) || !is_marked(n[at[2]]) || !is_marked(n[at[3]]))
                    continue;
                const Key key = face_key(n, f);
                const std::uint32_t h = hash_of(key);
                for (std::size_t s = h & mask; slot[s].first != no_face; s = (s + 1) & mask) {
                    if (slot[s].second != h || !same(odd[slot[s].first].key, key)) continue;
                    const std::uint32_t c = slot[s].first;
                    const auto code = static_cast<std::uint32_t>((share.first + i) * 6 + f);
                    if (code == odd[c].code) {
                        Outer_Face& face = faces[c];
                        face.code = code;
                        for (int k = 0; k < 4; ++k) face.corner[k] = n[hexahedron_faces[f][k]];
                        face.material = share.material[i];
                    } else {
                        shared[c].store(1, std::memory_order_relaxed);
                    }
                    break;
                }
            }
        }
    });

    std::vector<std::uint32_t> order;
    for (std::uint32_t c = 0; c < count; ++c)
        if (shared[c].load(std::memory_order_relaxed) == 0) order.push_back(c);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return odd[a].key < odd[b].key; });
    std::vector<Outer_Face> result;
    result.reserve(order.size());
    for (std::uint32_t c : order) result.push_back(faces[c]);
    return result;
}

std::vector<std::uint32_t> outer_faces(const View_Mesh& mesh) {
    std::vector<std::uint32_t> codes;
    for (const Outer_Face& face : find_outer_faces(Held_Mesh_Records(mesh))) codes.push_back(face.code);
    return codes;
}

}  // namespace a2m
