#pragma once
// The server's counters for `GET /metrics`, in the Prometheus text exposition format (0.0.4).
// A series is registered once (under a lock: rare) and then moved with one relaxed atomic add,
// on whatever thread, with no lock: a scrape reads the atomics and never waits for the game.
// Adding a metric is one line: `Counter& x = metrics.counter("tonk_x_total", "What x counts.");`
// (with labels as a third argument); registering the same name and labels again gives the same
// series.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace server::ops {

using Labels = std::vector<std::pair<std::string, std::string>>;

class Counter {
public:
    void add(uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
    uint64_t value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> value_{0};
};

class Gauge {
public:
    void set(int64_t value) { value_.store(value, std::memory_order_relaxed); }
    int64_t value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> value_{0};
};

// Durations in seconds, counted into cumulative buckets.
class Histogram {
public:
    explicit Histogram(std::vector<double> bounds);
    void observe(double seconds);
    // Cumulative counts per bound (the last: every observation), the count and the sum.
    std::vector<uint64_t> buckets() const;
    const std::vector<double>& bounds() const { return bounds_; }
    double sum() const;

private:
    std::vector<double> bounds_;
    std::unique_ptr<std::atomic<uint64_t>[]> counts_;  // per bound, plus one past the last
    std::atomic<uint64_t> sumNanos_{0};
};

// Latencies of a game server: half a millisecond to a few seconds.
const std::vector<double>& latencyBounds();

class Metrics {
public:
    Counter& counter(const std::string& name, const std::string& help, const Labels& labels = {});
    Gauge& gauge(const std::string& name, const std::string& help, const Labels& labels = {});
    Histogram& histogram(const std::string& name, const std::string& help, const Labels& labels = {},
                         const std::vector<double>& bounds = latencyBounds());
    // A gauge read when scraped, on the scraping thread: `read` must be safe there.
    void gaugeOf(const std::string& name, const std::string& help, std::function<int64_t()> read);

    // Every series, grouped by name in the order of registration.
    std::string render() const;

private:
    enum class Type { Counter, Gauge, Histogram };
    struct Series {
        std::string labels;  // rendered: {a="x",b="y"} or ""
        std::unique_ptr<Counter> counter;
        std::unique_ptr<Gauge> gauge;
        std::unique_ptr<Histogram> histogram;
        std::function<int64_t()> read;
    };
    struct Family {
        Type type;
        std::string help;
        std::vector<std::unique_ptr<Series>> series;
    };
    Series& series(const std::string& name, const std::string& help, Type type, const Labels& labels);

    mutable std::mutex mutex_;
    std::vector<std::string> order_;
    std::map<std::string, Family> families_;
};

}  // namespace server::ops
