#include "server/ops/admin_command.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "server/ops/operator_store.h"
#include "server/settings.h"
#include "server/store/database_target.h"
#include "server/store/player_store.h"

namespace server::ops {

using nlohmann::json;

const char* const kAdminUsage =
    "Usage: tonk-server admin [--settings FILE] [--db FILE|URI] [--json] COMMAND\n"
    "  payments                          pending deposit and withdrawal requests\n"
    "  approve ID --reason TEXT          approve a request (a deposit's chips are credited)\n"
    "  reject ID --reason TEXT           reject a request (a withdrawal's chips go back)\n"
    "  grant PLAYER [--chips N] [--diamonds N] --reason TEXT\n"
    "                                    chips or diamonds into a wallet (negative: out of it)\n"
    "  ban PLAYER --reason TEXT          refuse the player's logins and free their seats\n"
    "  unban PLAYER --reason TEXT        lift the ban\n"
    "  history PLAYER [--limit N]        the wallet's movements, newest first (default 50)\n"
    "PLAYER is a player's id or social id (fid). --db takes an SQLite file or a postgresql:// URI;\n"
    "without it, the \"database\" of the server's settings file given by --settings, else the\n"
    "server's default file.\n";

namespace {

struct Command {
    std::string database;
    bool asJson = false;
    std::vector<std::string> words;              // the command and its operands
    std::map<std::string, std::string> options;  // --reason, --chips, --diamonds, --limit
};

std::optional<Command> parse(const std::vector<std::string>& args, const std::string& defaultDatabase,
                             std::string& error) {
    Command c;
    std::string database;
    std::string settingsFile;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            c.asJson = true;
        } else if (a == "--db" || a == "--settings" || a == "--reason" || a == "--chips" || a == "--diamonds" ||
                   a == "--limit") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            (a == "--db" ? database : a == "--settings" ? settingsFile : c.options[a]) = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            c.words.push_back(a);
        }
    }
    // The database the running server uses, when the operator names its settings rather than
    // repeating the target (a PostgreSQL URI with its password, say).
    if (database.empty() && !settingsFile.empty()) {
        const SettingsResult loaded = loadSettingsFile(settingsFile);
        if (!loaded.ok()) {
            error = loaded.error;
            return std::nullopt;
        }
        database = loaded.settings.database;
    }
    c.database = database.empty() ? defaultDatabase : database;
    if (c.words.empty()) error = "no command given";
    return c.words.empty() ? std::nullopt : std::optional<Command>(c);
}

std::optional<int64_t> number(const std::string& text) {
    size_t used = 0;
    try {
        const long long value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {}
    return std::nullopt;
}

std::string utc(int64_t seconds) {
    if (seconds == 0) return "-";
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

json toJson(const PaymentRequest& r) {
    return {{"id", r.id},
            {"player", r.playerId},
            {"name", r.playerName},
            {"kind", r.kind},
            {"method", r.method},
            {"amount", r.amount},
            {"code", r.code},
            {"address", r.address},
            {"status", r.status},
            {"created", utc(r.created)},
            {"decided", utc(r.decidedAt)}};
}

json toJson(const OperatorAction& a) {
    json j = {{"id", a.id},       {"action", a.action},     {"player", a.playerId},
              {"chips", a.chips}, {"diamonds", a.diamonds}, {"reason", a.reason},
              {"at", utc(a.at)}};
    if (a.requestId) j["request"] = a.requestId;
    return j;
}

std::string describe(const OperatorAction& a) {
    std::string line = a.action + " recorded as decision " + std::to_string(a.id) + " at " + utc(a.at);
    if (a.requestId) line += " on request " + std::to_string(a.requestId);
    line += " for player " + a.playerId;
    if (a.chips) line += ", " + std::to_string(a.chips) + " chips";
    if (a.diamonds) line += ", " + std::to_string(a.diamonds) + " diamonds";
    return line + " (" + a.reason + ")";
}

class Admin {
public:
    Admin(const Command& command, std::ostream& out, std::ostream& err)
        : c_(command), out_(out), err_(err), players_(command.database), store_(players_.database()) {}

    int run() {
        const std::string& verb = c_.words[0];
        const size_t operands = c_.words.size() - 1;
        if (verb != "payments" && verb != "approve" && verb != "reject" && verb != "grant" && verb != "ban" &&
            verb != "unban" && verb != "history")
            return usage("unknown command " + verb);
        const bool needsOne = verb != "payments";
        if (operands != (needsOne ? 1u : 0u))
            return usage(verb + (needsOne ? " takes one operand" : " takes no operand"));
        if (verb == "payments") return payments();
        if (verb == "approve" || verb == "reject") return decide(verb == "approve");
        const std::optional<std::string> player = store_.findPlayer(c_.words[1]);
        if (!player) return refuse("there is no player with the id or social id " + c_.words[1]);
        if (verb == "grant") return grant(*player);
        if (verb == "history") return history(*player);
        return done(store_.ban(*player, verb == "ban", option("--reason"), now()));
    }

private:
    std::string option(const std::string& name) const {
        auto it = c_.options.find(name);
        return it == c_.options.end() ? std::string() : it->second;
    }
    static int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

    int usage(const std::string& why) {
        err_ << "tonk-server admin: " << why << "\n" << kAdminUsage;
        return 2;
    }
    int refuse(const std::string& why) {
        err_ << "tonk-server admin: refused: " << why << "\n";
        return 1;
    }
    int done(const DecisionOutcome& outcome) {
        if (!outcome.ok()) return refuse(outcome.refusal);
        if (c_.asJson) {
            json j = toJson(outcome.action);
            if (outcome.request.id) j["requestNow"] = toJson(outcome.request);
            out_ << j.dump() << "\n";
        } else {
            out_ << describe(outcome.action) << "\n";
        }
        return 0;
    }

    int payments() {
        const std::vector<PaymentRequest> pending = store_.pendingPayments();
        if (c_.asJson) {
            json list = json::array();
            for (const PaymentRequest& r : pending) list.push_back(toJson(r));
            out_ << list.dump() << "\n";
            return 0;
        }
        if (pending.empty()) out_ << "no pending requests\n";
        for (const PaymentRequest& r : pending)
            out_ << "#" << r.id << "  " << r.kind << " by " << r.method << "  " << r.amount << " chips  player "
                 << r.playerId << " (" << r.playerName << ")  " << (r.kind == "deposit" ? "code " : "to ")
                 << (r.kind == "deposit" ? (r.code.empty() ? "-" : r.code) : r.address) << "  asked " << utc(r.created)
                 << "\n";
        return 0;
    }

    int decide(bool approve) {
        const std::optional<int64_t> id = number(c_.words[1]);
        if (!id || *id <= 0) return usage("a request is named by its number, not \"" + c_.words[1] + "\"");
        return done(store_.decide(*id, approve, option("--reason"), now()));
    }

    int grant(const std::string& player) {
        const std::optional<int64_t> chips = number(option("--chips").empty() ? "0" : option("--chips"));
        const std::optional<int64_t> diamonds = number(option("--diamonds").empty() ? "0" : option("--diamonds"));
        if (!chips || !diamonds) return usage("--chips and --diamonds take whole numbers");
        return done(store_.grant(player, *chips, *diamonds, option("--reason"), now()));
    }

    int history(const std::string& player) {
        const std::optional<int64_t> limit = number(option("--limit").empty() ? "50" : option("--limit"));
        if (!limit || *limit < 1 || *limit > 100000) return usage("--limit takes a number from 1 to 100000");
        const std::vector<store::WalletMovement> moves = store_.history(player, static_cast<int>(*limit));
        if (c_.asJson) {
            json list = json::array();
            for (const store::WalletMovement& m : moves)
                list.push_back({{"id", m.id},
                                {"chips", m.chips},
                                {"diamonds", m.diamonds},
                                {"kind", m.kind},
                                {"ref", m.ref},
                                {"at", utc(m.at)}});
            out_ << list.dump() << "\n";
            return 0;
        }
        if (moves.empty()) out_ << "no movements recorded for player " << player << "\n";
        for (const store::WalletMovement& m : moves) {
            out_ << utc(m.at) << "  " << (m.chips > 0 ? "+" : "") << m.chips << " chips  "
                 << (m.diamonds > 0 ? "+" : "") << m.diamonds << " diamonds  " << m.kind;
            if (!m.ref.empty()) out_ << " " << m.ref;
            out_ << "\n";
        }
        return 0;
    }

    const Command& c_;
    std::ostream& out_;
    std::ostream& err_;
    store::PlayerStore players_;
    OperatorStore store_;
};

}  // namespace

int runAdmin(const std::vector<std::string>& args, const std::string& defaultDatabase, std::ostream& out,
             std::ostream& err) {
    std::string error;
    const std::optional<Command> command = parse(args, defaultDatabase, error);
    if (!command) {
        err << "tonk-server admin: " << error << "\n" << kAdminUsage;
        return 2;
    }
    if (!store::isPostgresUri(command->database) && !std::filesystem::exists(command->database)) {
        // The operator's command never creates a database: a mistyped path is an error.
        err << "tonk-server admin: no database at " << command->database << "\n";
        return 1;
    }
    try {
        return Admin(*command, out, err).run();
    } catch (const std::exception& e) {
        err << "tonk-server admin: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server::ops
