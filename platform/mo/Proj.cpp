#include "platform/mo/Proj.h"

#include <unordered_map>

namespace mo::proj {

namespace {

struct ContextDeleter {
  void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};

struct PairHash {
  size_t operator()(const std::pair<std::string, std::string>& p) const {
    const size_t a = std::hash<std::string>()(p.first);
    return a ^ (std::hash<std::string>()(p.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// Members are destroyed in reverse order: the PJ handles before their context.
struct ThreadState {
  std::unique_ptr<PJ_CONTEXT, ContextDeleter> ctx;
  std::unordered_map<std::string, PjPtr> crs;
  std::unordered_map<std::pair<std::string, std::string>, PjPtr, PairHash> ops;
  // The last pair asked for, so that a loop over many small shapes skips
  // the hashing of both definitions.
  std::string lastFrom, lastTo;
  PJ* lastOp = nullptr;

  ThreadState() : ctx(proj_context_create()) {
    // No network grids: the register works offline with what proj-data holds.
    proj_context_set_enable_network(ctx.get(), 0);
    proj_log_level(ctx.get(), PJ_LOG_NONE);
  }
  ~ThreadState() {
    lastOp = nullptr;
    ops.clear();
    crs.clear();
  }
};

ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

}  // namespace

PJ_CONTEXT* Context() { return State().ctx.get(); }

QString LastError() {
  PJ_CONTEXT* c = Context();
  const int err = proj_context_errno(c);
  if (err == 0) return QString();
  return QString::fromUtf8(proj_context_errno_string(c, err));
}

PJ* CachedCrs(const std::string& definition) {
  ThreadState& s = State();
  auto it = s.crs.find(definition);
  if (it != s.crs.end()) return it->second.get();
  PjPtr p(proj_create(s.ctx.get(), definition.c_str()));
  PJ* raw = p.get();
  // A refused definition is remembered as null, so that it is not parsed again.
  s.crs.emplace(definition, std::move(p));
  return raw;
}

PJ* CachedTransformer(const std::string& from, const std::string& to) {
  ThreadState& s = State();
  if (s.lastOp && s.lastFrom == from && s.lastTo == to) return s.lastOp;
  auto key = std::make_pair(from, to);
  auto it = s.ops.find(key);
  PJ* result = nullptr;
  if (it != s.ops.end()) {
    result = it->second.get();
  } else {
    PJ* a = CachedCrs(from);
    PJ* b = CachedCrs(to);
    PjPtr norm;
    if (a && b) {
      PjPtr op(proj_create_crs_to_crs_from_pj(s.ctx.get(), a, b, nullptr, nullptr));
      if (op) norm.reset(proj_normalize_for_visualization(s.ctx.get(), op.get()));
    }
    result = norm.get();
    s.ops.emplace(std::move(key), std::move(norm));
  }
  if (result) {
    s.lastFrom = from;
    s.lastTo = to;
    s.lastOp = result;
  }
  return result;
}

void ClearCaches() {
  ThreadState& s = State();
  s.lastOp = nullptr;
  s.lastFrom.clear();
  s.lastTo.clear();
  s.ops.clear();
  s.crs.clear();
}

}  // namespace mo::proj
