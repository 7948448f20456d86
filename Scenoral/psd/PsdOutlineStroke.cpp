// A stroke along the outline of a canvas's shape: the inside is traced into
// rectilinear contours along pixel edges, stroked with round joins and caps
// by libart, and its anti-aliased coverage written as alpha.
#include "psd/PsdRender.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_svp_intersect.h>
#include <libart_lgpl/art_svp_render_aa.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_svp_vpath_stroke.h>
#include <libart_lgpl/art_vpath.h>
}

namespace {

// Lowest alpha, of 0 to 255, that counts as inside: 25 is in, 24 is out.
constexpr int kInsideAlpha = 25;
constexpr int kEdgeGrowth = 2048;
// Lies beyond any column, so the last gap of a row reaches past every run.
constexpr int32_t kRunsEnd = 0x7FFFFFFF;
constexpr double kFlatness = 0.2;
// Passed because libart asks for it; round joins do not use it.
constexpr double kMiterLimit = 4.0;

struct EdgeList {
  std::vector<PsdOutlineEdge> edges;
  std::vector<int32_t> pending;  // per column boundary: open vertical edge's line
};

void AppendEdge(EdgeList* list, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (list->edges.size() == list->edges.capacity())
    list->edges.reserve(list->edges.size() + kEdgeGrowth);
  list->edges.push_back({x0, y0, x1, y1, 0});
}

void AddEdge(EdgeList* list, int32_t xs, int32_t xe, int32_t line) {
  for (int32_t column : {xs, xe}) {
    int32_t& open = list->pending[column];
    if (open != -1) {
      AppendEdge(list, column, open, column, line);
      open = -1;
    } else {
      open = line;
    }
  }
  AppendEdge(list, xs, line, xe, line);
}

bool Inside(const PsdImage* image, int32_t x, int32_t y) {
  return int(image->pixels[int64_t(y) * image->width + x] >> 24) >= kInsideAlpha;
}

// 0, the run boundaries, then the end marker; rows outside the box are empty.
void RowRuns(const PsdImage* image, int32_t y, int32_t left, int32_t top, int32_t right,
             int32_t bottom, std::vector<int32_t>* runs) {
  runs->clear();
  // The leading 0 fixes the parity that callers rely on: pairs from an even index are gaps, pairs
  // from an odd index are runs. With columns 2 to 4 inside, the list is 0, 2, 5, end, so the run
  // is 2-5 and the gaps are 0-2 and 5-end.
  runs->push_back(0);
  if (y >= top && y < bottom) {
    bool previous = false;
    for (int32_t x = left; x < right; ++x) {
      const bool inside = Inside(image, x, y);
      if (inside != previous)
        runs->push_back(x);
      previous = inside;
    }
    // Closes a run that touches the right side of the box, which keeps the pairs complete.
    if (previous)
      runs->push_back(right);
  }
  runs->push_back(kRunsEnd);
}

// Emits the parts of the run a-b that face a gap in the neighbouring row. A run 2-8 against the
// gaps 0-4 and 6-end gives the edges 2-4 and 6-8. An empty gap 0-0, left by a run starting at
// column 0, matches neither test.
void AddExposedEdges(EdgeList* list, int32_t a, int32_t b, int32_t line,
                     const std::vector<int32_t>& gaps) {
  for (size_t i = 0; i + 1 < gaps.size(); i += 2) {
    const int32_t g0 = gaps[i], g1 = gaps[i + 1];
    if (g0 <= a && g1 >= b)
      AddEdge(list, a, b, line);
    else if ((a < g0 && g0 < b) || (a < g1 && g1 < b))
      AddEdge(list, std::max(g0, a), std::min(g1, b), line);
  }
}

// The casts to 32 bits keep a negative y from spreading its sign over the bits of x.
uint64_t PointKey(int32_t x, int32_t y) {
  return uint64_t(uint32_t(x)) << 32 | uint32_t(y);
}

// Edges by their end points, so that the lowest-indexed unused edge at a
// point is found without scanning the whole list.
class EdgeIndex {
 public:
  EdgeIndex(const PsdOutlineEdge* edges, int count) : m_edges(edges) {
    for (int i = 0; i < count; ++i) {
      m_at[PointKey(edges[i].x0, edges[i].y0)].push_back(i);
      // An edge of no length is listed once, not twice under the same point.
      if (edges[i].x1 != edges[i].x0 || edges[i].y1 != edges[i].y0)
        m_at[PointKey(edges[i].x1, edges[i].y1)].push_back(i);
    }
  }
  // Reads the used flags from the caller's array, so marking an edge there is enough to hide it
  // here. Indices were added in rising order, which makes the first unused one the lowest.
  int Find(int32_t x, int32_t y) const {
    const auto it = m_at.find(PointKey(x, y));
    if (it == m_at.end())
      return -1;
    for (int i : it->second)
      if (!m_edges[i].used)
        return i;
    return -1;
  }

 private:
  const PsdOutlineEdge* m_edges;
  std::unordered_map<uint64_t, std::vector<int>> m_at;
};

// Asks for at least one element, so that an empty list still gives an array and null can stand for
// failed memory. The caller frees it with PsdFree.
PsdOutlineEdge* CopyEdges(const std::vector<PsdOutlineEdge>& edges) {
  PsdOutlineEdge* out = static_cast<PsdOutlineEdge*>(
      PsdMalloc(std::max<int64_t>(1, int64_t(edges.size())) * int64_t(sizeof(PsdOutlineEdge))));
  if (out && !edges.empty())
    memcpy(out, edges.data(), edges.size() * sizeof(PsdOutlineEdge));
  return out;
}

// The polygons of a path and, once stroked, their sorted vector path.
struct PsdPath {
  std::vector<ArtVpath> elements;  // the end element follows the last one
  bool open = false;
  ArtSVP* svp = nullptr;
  PsdImage* target = nullptr;
  int x0 = 0, x1 = 0;
};

void PathAddPolygon(PsdPath* path, int n, const double* points, bool closed) {
  if (n < 1)
    return;
  // Drops the end element of the previous polygon, since libart stops reading at the first
  // ART_END.
  if (!path->elements.empty())
    path->elements.pop_back();
  if (!closed)
    path->open = true;
  double lastX = points[0], lastY = points[1];
  path->elements.push_back({closed ? ART_MOVETO : ART_MOVETO_OPEN, lastX, lastY});
  for (int i = 1; i < n; ++i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    // Skips repeated points, which would make lines without a direction.
    if (x == lastX && y == lastY)
      continue;
    path->elements.push_back({ART_LINETO, x, y});
    lastX = x;
    lastY = y;
  }
  if (closed && (lastX != points[0] || lastY != points[1]))
    path->elements.push_back({ART_LINETO, points[0], points[1]});
  path->elements.push_back({ART_END, 0, 0});
}

void PathStroke(PsdPath* path, double width) {
  if (path->elements.empty())
    return;
  if (path->svp)
    art_svp_free(path->svp);
  path->svp = art_svp_vpath_stroke(path->elements.data(), ART_PATH_STROKE_JOIN_ROUND,
                                   ART_PATH_STROKE_CAP_ROUND, width, kMiterLimit, kFlatness);
}

// A path that was not stroked is filled by the odd-even rule.
void PathPrepare(PsdPath* path) {
  if (path->svp || path->elements.empty())
    return;
  // The intersector resolves crossings under the odd-even rule. Reaping the writer also disposes
  // of it, while the raw path stays ours to free.
  ArtSVP* raw = art_svp_from_vpath(path->elements.data());
  ArtSvpWriter* writer = art_svp_writer_rewind_new(ART_WIND_RULE_ODDEVEN);
  art_svp_intersector(raw, writer);
  path->svp = art_svp_writer_rewind_reap(writer);
  art_svp_free(raw);
}

// Takes coverage in 16.16 fixed point, so a sum of 0x808000 gives alpha 128. The span is clipped
// to x0-x1 and overwrites its pixels, colour included.
void FillSpan(PsdPath* path, int y, int from, int to, int sum) {
  from = std::max(from, path->x0);
  to = std::min(to, path->x1);
  const uint32_t alpha = uint32_t(std::min(255, std::max(0, sum >> 16)));
  uint32_t* row = path->target->pixels + int64_t(y) * path->target->width;
  for (int x = from; x < to; ++x)
    row[x] = alpha << 24;
}

// Called by libart for each line. The sum holds from one step to the next and changes by delta at
// each step's x: with start 0x8000 and steps +0x800000 at 10 and -0x800000 at 20, columns 10 to 19
// get alpha 128 and the rest 0.
void PathSpanWriter(void* data, int y, int start, ArtSVPRenderAAStep* steps, int count) {
  PsdPath* path = static_cast<PsdPath*>(data);
  if (!path->target || y < 0 || y >= path->target->height)
    return;
  if (count == 0) {
    FillSpan(path, y, path->x0, path->x1, start);
    return;
  }
  int sum = start;
  FillSpan(path, y, path->x0, steps[0].x, sum);
  for (int k = 1; k < count; ++k) {
    sum += steps[k - 1].delta;
    if (sum < 0)
      sum = 0;
    FillSpan(path, y, steps[k - 1].x, steps[k].x, sum);
  }
  sum += steps[count - 1].delta;
  FillSpan(path, y, steps[count - 1].x, path->x1, sum);
}

void PathRender(PsdPath* path, PsdImage* target, int x0, int y0, int x1, int y1) {
  PathPrepare(path);
  if (!path->svp || x1 <= x0 || y1 <= y0)
    return;
  path->target = target;
  path->x0 = x0;
  path->x1 = x1;
  art_svp_render_aa(path->svp, x0, y0, x1, y1, PathSpanWriter, path);
}

void PathFree(PsdPath* path) {
  if (path->svp)
    art_svp_free(path->svp);
  path->svp = nullptr;
  path->elements.clear();
}

PsdOutlineEdge* TraceEdges(const PsdImage* source, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int* count) {
  EdgeList list;
  // One more than the columns, because a run's end may be the boundary at right itself.
  list.pending.assign(size_t(right) + 1, -1);
  std::vector<int32_t> previous, current, next;
  // The row above the box comes out as one gap, so the top row gets its upper edges; the row at
  // bottom does the same for the last one.
  RowRuns(source, top - 1, left, top, right, bottom, &previous);
  RowRuns(source, top, left, top, right, bottom, &current);
  for (int32_t y = top; y < bottom; ++y) {
    RowRuns(source, y + 1, left, top, right, bottom, &next);
    for (size_t i = 1; i + 2 < current.size(); i += 2) {
      AddExposedEdges(&list, current[i], current[i + 1], y, previous);
      AddExposedEdges(&list, current[i], current[i + 1], y + 1, next);
    }
    // Moves the three-row window down without scanning a row twice; the oldest buffer is refilled
    // as next.
    std::swap(previous, current);
    std::swap(current, next);
  }
  *count = int(list.edges.size());
  return CopyEdges(list.edges);
}

void StrokeContours(PsdImage* target, int width, PsdOutlineEdge* edges, int count, int left,
                    int top, int right, int bottom) {
  int contours = 0;
  PsdOutlineEdge* chained = PsdChainOutline(edges, count, &contours);
  if (!chained || contours == 0) {
    PsdFree(chained);
    return;
  }
  PsdPath path;
  std::vector<double> points;
  // Chaining puts out each edge once and adds one marker per contour.
  const int total = count + contours;
  for (int i = 0; i < total;) {
    points.clear();
    const int first = i;
    for (; i < total && chained[i].x0 != -1; ++i) {
      points.push_back(chained[i].x0);
      points.push_back(chained[i].y0);
    }
    // Only start points are collected, as each edge ends where the next begins; repeating the
    // first closes the ring.
    points.push_back(chained[first].x0);
    points.push_back(chained[first].y0);
    PathAddPolygon(&path, int(points.size() / 2), points.data(), true);
    ++i;  // the marker
  }
  PathStroke(&path, width);
  // The stroke reaches half of width to either side of the outline, so a margin of width has room
  // for it.
  PathRender(&path, target, std::max(left - width, 0), std::max(top - width, 0),
             std::min(target->width, right + width), std::min(target->height, bottom + width));
  PathFree(&path);
  PsdFree(chained);
}

}  // namespace

// On success the caller owns *edges, and right and bottom are exclusive. *count can be 0 with
// *edges still set.
bool PsdTraceOutline(const PsdImage* source, PsdOutlineEdge** edges, int* count, int* left,
                     int* top, int* right, int* bottom) {
  if (!PsdOpaqueBounds(source, left, top, right, bottom))
    return false;
  // The bounds are inclusive: the box takes in their last column and row,
  // so that the outline runs along every side of the shape.
  ++*right;
  ++*bottom;
  *edges = TraceEdges(source, *left, *top, *right, *bottom, count);
  return *edges != nullptr;
}

// Walks from each unused edge to the lowest-indexed unused one at its end point until none is
// left, then writes a marker of -1s. The input order stays, but its used flags are changed; the
// returned array is the caller's to free.
PsdOutlineEdge* PsdChainOutline(PsdOutlineEdge* edges, int count, int* contours) {
  *contours = 0;
  for (int i = 0; i < count; ++i)
    edges[i].used = 0;
  std::vector<PsdOutlineEdge> out;
  out.reserve(size_t(count) + 16);
  const EdgeIndex index(edges, count);
  for (int start = 0; start < count; ++start) {
    if (edges[start].used)
      continue;
    edges[start].used = 1;
    out.push_back(edges[start]);
    int32_t x = edges[start].x1, y = edges[start].y1;
    for (int e = index.Find(x, y); e >= 0; e = index.Find(x, y)) {
      PsdOutlineEdge edge = edges[e];
      edges[e].used = 1;
      // An edge can be met at either end; the copy is turned so that it starts at the current
      // point.
      if (edge.x0 != x || edge.y0 != y) {
        std::swap(edge.x0, edge.x1);
        std::swap(edge.y0, edge.y1);
      }
      out.push_back(edge);
      x = edge.x1;
      y = edge.y1;
    }
    ++*contours;
    out.push_back({-1, -1, -1, -1, 0});
  }
  return CopyEdges(out);
}

// Source and target share one origin, and the drawn box is clipped to the target. Pixels of target
// outside that box keep their values.
bool PsdStrokeMask(PsdImage* target, const PsdImage* source, int width) {
  if (!target || !target->pixels || !source || !source->pixels)
    return false;
  PsdOutlineEdge* edges = nullptr;
  int count = 0, left = 0, top = 0, right = 0, bottom = 0;
  if (!PsdTraceOutline(source, &edges, &count, &left, &top, &right, &bottom))
    return false;
  if (count == 0) {
    PsdFree(edges);
    return false;
  }
  StrokeContours(target, width, edges, count, left, top, right, bottom);
  PsdFree(edges);
  return true;
}
