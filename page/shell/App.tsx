// The application root. The frame (title bar, panels, status bar) grows here.
export function App() {
  return <div className="app" />;
}
