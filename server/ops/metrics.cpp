/*
 * Keeps named metrics and writes them out as text for a scrape. Registration goes through
 * series(), which finds or makes the family and its labelled series under mutex_; the public
 * methods then lock again to attach the counter, gauge or histogram. The caller keeps the returned
 * reference and moves its atomics without the lock. render() walks the families under the lock, so
 * it can hold up a registration but not an update.
 */
#include "server/ops/metrics.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace server::ops {

namespace {

std::string escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// series() compares this text to tell series apart, so the order of labels counts: {a="x",b="y"}
// and {b="y",a="x"} are two series.
std::string labelText(const Labels& labels) {
    if (labels.empty()) return "";
    std::string out = "{";
    for (size_t i = 0; i < labels.size(); ++i)
        out += (i ? "," : "") + labels[i].first + "=\"" + escaped(labels[i].second) + "\"";
    return out + "}";
}

// The series' labels with one more (a histogram's "le").
std::string withLabel(const std::string& labels, const std::string& extra) {
    return labels.empty() ? "{" + extra + "}" : labels.substr(0, labels.size() - 1) + "," + extra + "}";
}

std::string number(double value) {
    std::ostringstream out;
    // Ten significant digits without trailing zeros: 0.0005 stays 0.0005, where std::to_string
    // would give 0.000500.
    out.precision(10);
    out << value;
    return out.str();
}

}  // namespace

Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(new std::atomic<uint64_t>[bounds_.size() + 1]) {
    // Before C++20, new[] leaves the atomics without a value. bounds_ is declared before counts_,
    // so its size is ready when the array is made.
    for (size_t i = 0; i <= bounds_.size(); ++i) counts_[i] = 0;
}

void Histogram::observe(double seconds) {
    // Finds the first bound not below the value, so bounds must ascend and are inclusive. With
    // latencyBounds(), 0.005 and 0.003 both land at index 3; 4 seconds passes all twelve and lands
    // at index 12, the extra slot.
    size_t i = 0;
    while (i < bounds_.size() && seconds > bounds_[i]) ++i;
    counts_[i].fetch_add(1, std::memory_order_relaxed);
    // Whole nanoseconds let one integer add keep the sum: 0.003 s adds 3000000. A negative
    // duration is counted in the first bucket but adds nothing here.
    const double nanos = std::max(0.0, seconds) * 1e9;
    sumNanos_.fetch_add(static_cast<uint64_t>(std::llround(nanos)), std::memory_order_relaxed);
}

std::vector<uint64_t> Histogram::buckets() const {
    std::vector<uint64_t> cumulative(bounds_.size() + 1);
    uint64_t running = 0;
    // observe() raises one slot only; the running total makes them cumulative here: 2, 0, 1
    // becomes 2, 2, 3.
    for (size_t i = 0; i <= bounds_.size(); ++i) cumulative[i] = running += counts_[i].load(std::memory_order_relaxed);
    return cumulative;
}

double Histogram::sum() const { return static_cast<double>(sumNanos_.load(std::memory_order_relaxed)) / 1e9; }

const std::vector<double>& latencyBounds() {
    static const std::vector<double> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
    return bounds;
}

// The reference stays good after the lock is let go: a growing vector moves the unique_ptrs, not
// the Series, and map nodes stay put. The first registration's help text is kept.
Metrics::Series& Metrics::series(const std::string& name, const std::string& help, Type type, const Labels& labels) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, fresh] = families_.try_emplace(name, Family{type, help, {}});
    if (fresh) order_.push_back(name);
    if (it->second.type != type) throw std::logic_error("metric " + name + " registered with two types");
    const std::string text = labelText(labels);
    for (const auto& s : it->second.series)
        if (s->labels == text) return *s;
    it->second.series.push_back(std::make_unique<Series>());
    it->second.series.back()->labels = text;
    return *it->second.series.back();
}

Counter& Metrics::counter(const std::string& name, const std::string& help, const Labels& labels) {
    Series& s = series(name, help, Type::Counter, labels);
    // Taken only after series() has returned, since mutex_ is not recursive. Of two threads
    // registering the same series, the second finds the counter already made.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!s.counter) s.counter = std::make_unique<Counter>();
    return *s.counter;
}

Gauge& Metrics::gauge(const std::string& name, const std::string& help, const Labels& labels) {
    Series& s = series(name, help, Type::Gauge, labels);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!s.gauge) s.gauge = std::make_unique<Gauge>();
    return *s.gauge;
}

Histogram& Metrics::histogram(const std::string& name, const std::string& help, const Labels& labels,
                              const std::vector<double>& bounds) {
    Series& s = series(name, help, Type::Histogram, labels);
    std::lock_guard<std::mutex> lock(mutex_);
    // The bounds of the first registration stay; those passed later for the same series are
    // ignored.
    if (!s.histogram) s.histogram = std::make_unique<Histogram>(bounds);
    return *s.histogram;
}

void Metrics::gaugeOf(const std::string& name, const std::string& help, std::function<int64_t()> read) {
    Series& s = series(name, help, Type::Gauge, {});
    std::lock_guard<std::mutex> lock(mutex_);
    s.read = std::move(read);
}

std::string Metrics::render() const {
    // Held while the gaugeOf() functions run, so they must not register metrics or call render()
    // on this object: that would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const std::string& name : order_) {
        const Family& f = families_.at(name);
        const char* type = f.type == Type::Counter ? "counter" : f.type == Type::Gauge ? "gauge" : "histogram";
        out += "# HELP " + name + " " + f.help + "\n# TYPE " + name + " " + type + "\n";
        for (const auto& s : f.series) {
            if (s->counter) out += name + s->labels + " " + std::to_string(s->counter->value()) + "\n";
            if (s->gauge) out += name + s->labels + " " + std::to_string(s->gauge->value()) + "\n";
            if (s->read) out += name + s->labels + " " + std::to_string(s->read()) + "\n";
            if (!s->histogram) continue;
            const std::vector<uint64_t> buckets = s->histogram->buckets();
            const std::vector<double>& bounds = s->histogram->bounds();
            for (size_t i = 0; i < bounds.size(); ++i)
                out += name + "_bucket" + withLabel(s->labels, "le=\"" + number(bounds[i]) + "\"") + " " +
                       std::to_string(buckets[i]) + "\n";
            // buckets() has one entry more than bounds(). The last serves both +Inf and _count, so
            // the two agree even while observations arrive.
            out += name + "_bucket" + withLabel(s->labels, "le=\"+Inf\"") + " " + std::to_string(buckets.back()) + "\n";
            out += name + "_sum" + s->labels + " " + number(s->histogram->sum()) + "\n";
            out += name + "_count" + s->labels + " " + std::to_string(buckets.back()) + "\n";
        }
    }
    return out;
}

}  // namespace server::ops
