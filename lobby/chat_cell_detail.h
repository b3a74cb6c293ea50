#pragma once
// One table chat message as the client shows it, read from the server's message object.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct ChatCellDetail {
    std::string _id;
    std::string userId;
    std::string msg = "hello";
    std::string userName = "you";
    std::chrono::system_clock::time_point time;  // an instant; shown in local time

    // Missing keys keep the defaults above; a missing or malformed "time" is now.
    static ChatCellDetail From(const nlohmann::json& obj);
    // "YYYY-MM-DDTHH:MM:SS" in UTC, anything after the seconds ignored; nothing unless every
    // digit and separator is where it belongs and the date exists.
    static std::optional<std::chrono::system_clock::time_point> ParseTime(const std::string& text);
    // The local date and time of an instant as the chat shows it: "2024-03-05 08:08".
    static std::string LocalTimeText(std::chrono::system_clock::time_point t);
    // Height of a row or bubble for a text: (characters div 35) x 20 + 45.
    static int HeightFor(const std::string& text);
    // Seconds a bubble stays: (characters div 20) + 2.
    static int BubbleSeconds(const std::string& text);
    static size_t Characters(const std::string& utf8);
};
