/*
 * Maps fingerprints to state numbers with an open-addressing table, backed by sorted files. Add
 * fills the table and, at three quarters full, either doubles it or, when that would pass the
 * budget, writes it out as a run; the eighth run sets off a merge. Find probes the table first,
 * then searches the runs one by one through their in-memory indexes. Lookups move the file
 * positions and share one block buffer, so even Find must not run on two threads at once. A failed
 * disk operation is reported through error, which the caller has to check.
 */
#include "engine/explore/visited.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/util/format.h"

namespace tolvane {

namespace {

constexpr size_t recordBytes = 20;  // the fingerprint, then the number, little-endian as stored

// Copied bytewise because records are packed 20 bytes apart: the second starts at byte 20, which
// is not aligned for an 8-byte access.
void putRecord(uint8_t* out, const fingerprint& fp, uint32_t id) {
  std::memcpy(out, &fp.lo, 8);
  std::memcpy(out + 8, &fp.hi, 8);
  std::memcpy(out + 16, &id, 4);
}

fingerprint recordKey(const uint8_t* in) {
  fingerprint fp;
  std::memcpy(&fp.lo, in, 8);
  std::memcpy(&fp.hi, in + 8, 8);
  return fp;
}

uint32_t recordId(const uint8_t* in) {
  uint32_t id;
  std::memcpy(&id, in + 16, 4);
  return id;
}

}  // namespace

visitedSet::visitedSet(size_t memoryBytes, std::string dir)
    : budget(memoryBytes), parent(std::move(dir)) {
  // The count has to stay a power of two, as slot() masks with it. At 20 bytes a slot, a budget of
  // 10000 stops at 256 slots, since 512 would take 10240. Sixteen are made however small the
  // budget is.
  size_t slots = 16;
  while (slots < 1024 && slots * 2 * (sizeof(fingerprint) + sizeof(uint32_t)) <= budget) slots *= 2;
  keys.resize(slots);
  ids.assign(slots, 0);
}

visitedSet::~visitedSet() {
  // The files are closed before their directory goes. dir is empty until a spill has made one, so
  // a set that stayed in memory removes nothing.
  for (run& r : runs) std::fclose(r.f);
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Counts the table and the run indexes, not the block buffer or the buffers that spilling and
// merging use for a while.
size_t visitedSet::MemoryBytes() const {
  size_t n = keys.capacity() * sizeof(fingerprint) + ids.capacity() * sizeof(uint32_t);
  for (const run& r : runs) n += r.index.capacity() * sizeof(fingerprint);
  return n;
}

size_t visitedSet::slot(const fingerprint& fp) const {
  // Takes the low bits of lo, with 1024 slots the lowest ten. No further hashing is needed, as
  // fingerprints are already well mixed.
  return static_cast<size_t>(fp.lo) & (keys.size() - 1);
}

int visitedSet::Find(const fingerprint& fp) {
  // An empty slot ends the search because entries are never removed singly, so no gap can open
  // within a chain. Add keeps a quarter of the slots free, so the loop meets one.
  for (size_t i = slot(fp);; i = (i + 1) & (keys.size() - 1)) {
    if (ids[i] == 0) break;
    if (keys[i] == fp) return static_cast<int>(ids[i] - 1);
  }
  for (run& r : runs) {
    // A run that cannot be read also yields -1, so "not found" can be relied on only while error
    // is unset.
    const int id = findInRun(r, fp);
    if (id >= 0) return id;
  }
  return -1;
}

void visitedSet::Add(const fingerprint& fp, int id) {
  // At most three quarters full, so a miss ends soon.
  if ((used + 1) * 4 > keys.size() * 3) {
    const size_t doubled = keys.size() * 2 * (sizeof(fingerprint) + sizeof(uint32_t));
    if (doubled > budget && used > 0) {
      spill();
    } else {
      grow();
    }
  }
  // Computed only now, since growing changes the mask and spilling empties the table.
  size_t i = slot(fp);
  while (ids[i] != 0) i = (i + 1) & (keys.size() - 1);
  keys[i] = fp;
  // Stored one higher, as 0 marks an empty slot: number 0 becomes 1. An id of -1 would make the
  // entry vanish.
  ids[i] = static_cast<uint32_t>(id) + 1;
  ++used;
}

void visitedSet::grow() {
  std::vector<fingerprint> oldKeys(keys.size() * 2);
  std::vector<uint32_t> oldIds(keys.size() * 2, 0);
  // Until this swap the "old" vectors are the new, larger ones; after it they hold the previous
  // entries. Each entry is placed afresh because the wider mask can send it to another slot.
  oldKeys.swap(keys);
  oldIds.swap(ids);
  for (size_t j = 0; j < oldKeys.size(); ++j) {
    if (oldIds[j] == 0) continue;
    size_t i = slot(oldKeys[j]);
    while (ids[i] != 0) i = (i + 1) & (keys.size() - 1);
    keys[i] = oldKeys[j];
    ids[i] = oldIds[j];
  }
}

// The table goes to disk sorted and starts empty again at the same size.
void visitedSet::spill() {
  if (dir.empty()) {
    std::error_code ec;
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(parent);
    // mkdtemp replaces the X's in the string itself, so tmpl afterwards holds the name of the
    // directory made.
    std::string tmpl = (base / "tolvane-states-XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) {
      error = Errorf("no directory for the state set's runs in %q", {base.string()});
      grow();  // kept in memory past the budget rather than lost
      return;
    }
    dir = tmpl;
  }
  std::vector<std::pair<fingerprint, uint32_t>> all;
  all.reserve(used);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (ids[i] != 0) all.emplace_back(keys[i], ids[i] - 1);
  }
  // Sorted by fingerprint, which both the block search and the merge depend on.
  std::sort(all.begin(), all.end());
  const std::string path = dir + "/run-" + std::to_string(runs.size());
  run r;
  r.f = std::fopen(path.c_str(), "w+b");
  if (!r.f) {
    error = Errorf("cannot write %q", {path});
    grow();
    return;
  }
  std::vector<uint8_t> buf(all.size() * recordBytes);
  for (size_t k = 0; k < all.size(); ++k) {
    putRecord(buf.data() + k * recordBytes, all[k].first, all[k].second);
    // Records 0, 256, 512 and so on go into the index, so a run of 600 has three entries.
    if (k % blockSize == 0) r.index.push_back(all[k].first);
  }
  // Flushing here brings out a write error while the entries are still in the table, where grow()
  // can keep them.
  if (std::fwrite(buf.data(), 1, buf.size(), r.f) != buf.size() || std::fflush(r.f) != 0) {
    error = Errorf("cannot write %q (disk full?)", {path});
    std::fclose(r.f);
    grow();
    return;
  }
  r.count = all.size();
  runs.push_back(std::move(r));
  ++spills;
  // Clearing the ids is enough: keys left behind under a zero id are never looked at.
  std::fill(ids.begin(), ids.end(), 0);
  used = 0;
  // Every lookup that misses reads each run once: few long runs, not many short ones.
  if (runs.size() >= 8) mergeRuns();
}

void visitedSet::mergeRuns() {
  const std::string path = dir + "/run-merged-" + std::to_string(runs.size());
  run out;
  out.f = std::fopen(path.c_str(), "w+b");
  // Without an output file the runs stay as they are and lookups go on using them; the next spill
  // tries again.
  if (!out.f) {
    error = Errorf("cannot write %q", {path});
    return;
  }
  struct cursor {
    std::vector<uint8_t> buf;
    // at is the next record in buf, left how many remain there, pos how many have been taken from
    // the file so far.
    size_t at = 0, left = 0, pos = 0;
  };
  std::vector<cursor> cur(runs.size());
  const size_t chunk = 4096;
  // Loads up to 4096 records. A run of 5000 gives 4096, then 904, then none, and left == 0 after a
  // refill marks the run as finished. It seeks each time because the last write or lookup may have
  // left the position anywhere.
  auto refill = [&](size_t k) {
    cursor& c = cur[k];
    const size_t n = std::min(chunk, runs[k].count - c.pos);
    c.buf.resize(n * recordBytes);
    if (n && (std::fseek(runs[k].f, static_cast<long>(c.pos * recordBytes), SEEK_SET) != 0 ||
              std::fread(c.buf.data(), recordBytes, n, runs[k].f) != n)) {
      error = Errorf("cannot read a run of the state set back", {});
      return false;
    }
    c.at = 0;
    c.left = n;
    c.pos += n;
    return true;
  };
  for (size_t k = 0; k < runs.size(); ++k) {
    if (!refill(k)) return;
  }
  std::vector<uint8_t> outBuf;
  for (;;) {
    // Picks the smallest fingerprint at the head of the cursors, which keeps the output sorted
    // because each input is.
    int best = -1;
    for (size_t k = 0; k < cur.size(); ++k) {
      if (cur[k].left == 0) continue;
      if (best < 0 || recordKey(cur[k].buf.data() + cur[k].at * recordBytes) <
                          recordKey(cur[best].buf.data() + cur[best].at * recordBytes)) {
        best = static_cast<int>(k);
      }
    }
    if (best < 0) break;
    cursor& c = cur[best];
    const uint8_t* rec = c.buf.data() + c.at * recordBytes;
    if (out.count % blockSize == 0) out.index.push_back(recordKey(rec));
    // Copied before the refill below, which reuses the buffer rec points into.
    outBuf.insert(outBuf.end(), rec, rec + recordBytes);
    ++out.count;
    ++c.at;
    if (--c.left == 0 && !refill(static_cast<size_t>(best))) return;
    if (outBuf.size() >= chunk * recordBytes) {
      if (std::fwrite(outBuf.data(), 1, outBuf.size(), out.f) != outBuf.size()) {
        error = Errorf("cannot write %q (disk full?)", {path});
        return;
      }
      outBuf.clear();
    }
  }
  if (std::fwrite(outBuf.data(), 1, outBuf.size(), out.f) != outBuf.size() ||
      std::fflush(out.f) != 0) {
    error = Errorf("cannot write %q (disk full?)", {path});
    std::fclose(out.f);
    return;
  }
  // Only here does the merged run take the place of the others; each return above leaves the list
  // of runs unchanged.
  for (run& r : runs) std::fclose(r.f);
  runs.clear();
  runs.push_back(std::move(out));
}

int visitedSet::findInRun(run& r, const fingerprint& fp) {
  if (r.index.empty() || fp < r.index.front()) return -1;
  // Finds the last index entry not above fp, the only block that can hold it. With index entries
  // 10, 50 and 90, looking for 60 gives b = 1, records 256 to 511. The check above ensures there
  // is such an entry.
  const size_t b = static_cast<size_t>(std::upper_bound(r.index.begin(), r.index.end(), fp) -
                                       r.index.begin() - 1);
  const size_t first = b * blockSize;
  // The last block may be short: in a run of 600, block 2 starts at 512 and has 88 records.
  const size_t n = std::min(blockSize, r.count - first);
  block.resize(n * recordBytes);
  if (std::fseek(r.f, static_cast<long>(first * recordBytes), SEEK_SET) != 0 ||
      std::fread(block.data(), recordBytes, n, r.f) != n) {
    error = Errorf("cannot read a run of the state set back", {});
    return -1;
  }
  // Searches the half-open range from lo to hi; a full block takes at most nine steps.
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const fingerprint k = recordKey(block.data() + mid * recordBytes);
    if (k == fp) return static_cast<int>(recordId(block.data() + mid * recordBytes));
    if (k < fp) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return -1;
}

}  // namespace tolvane
