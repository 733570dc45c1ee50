#pragma once
// Shows the links of a small HTML text one per line (white background, 16-pixel type,
// 150 % line spacing, a hover colour) and reports the clicked link's target.
#include <functional>
#include <string>
#include <vector>

#include "ui/html_links.h"
#include "ui/window.h"

namespace ui {

class LinkList : public CustomWindow {
 public:
  LinkList(std::wstring name, HWND parent, const RECT& px);
  std::wstring Text() const override { return html_; }
  void SetText(std::wstring_view html) override;
  const std::vector<HtmlLink>& Links() const { return links_; }
  // The link's area in client pixels.
  RECT LinkRect(size_t index) const;
  int HotIndex() const { return hot_; }

  std::function<void(const std::wstring& href)> onUrlClick;

  static constexpr COLORREF kLinkColour = RGB(0, 0, 238);
  static constexpr COLORREF kHoverColour = RGB(0, 255, 0);  // lime

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

 private:
  int HitTest(POINT pt) const;
  std::wstring html_;
  std::vector<HtmlLink> links_;
  int hot_ = -1;
  int pressed_ = -1;
};

}  // namespace ui
