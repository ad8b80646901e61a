#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// What a stage of the application saves: its answers under their keys, in the order the stage
// sets them. A page fills it through the typed setters; the service sends it as the step's data
// object, and the driver lays it over the answers it knows.
class WizardStageAnswers
{
public:
    using Json = nlohmann::ordered_json;

    WizardStageAnswers() = default;
    // The answers of a data object; anything but an object stands for no answers.
    explicit WizardStageAnswers(Json object);

    void setText(const std::string &key, const QString &value);
    void setNumber(const std::string &key, int value);
    void setFlag(const std::string &key, bool value);

    bool isEmpty() const { return m_json.empty(); }
    // The data object as it is sent.
    const Json &json() const { return m_json; }
    std::string dump() const { return m_json.dump(); }

    bool operator==(const WizardStageAnswers &other) const { return m_json == other.m_json; }

private:
    Json m_json = Json::object();
};
